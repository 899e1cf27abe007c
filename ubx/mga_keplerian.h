// The Galileo, BeiDou and QZSS orbits of u-blox's AssistNow messages
// (u-blox M8 receiver interface description, UBX-MGA-GAL, UBX-MGA-BDS and
// UBX-MGA-QZSS, class 0x13, ids 0x02, 0x03 and 0x05): each -EPH an
// ephemeris and each -ALM an almanac, the broadcast integers field by
// field, decoded into the records the broadcast pages give.
#pragma once

#include "gnss/keplerian_ephemeris.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ubx {

inline constexpr std::uint8_t id_mga_gal = 0x02, id_mga_bds = 0x03, id_mga_qzss = 0x05;

// UBX-MGA-GAL-EPH (76 bytes), UBX-MGA-BDS-EPH (88 bytes), UBX-MGA-QZSS-EPH
// (68 bytes): an ephemeris without its week (0: the caller dates it).
std::optional<gnss::KeplerianEphemeris> mga_galileo_ephemeris(const std::vector<std::uint8_t>& payload);
std::optional<gnss::KeplerianEphemeris> mga_beidou_ephemeris(const std::vector<std::uint8_t>& payload);
std::optional<gnss::KeplerianEphemeris> mga_qzss_ephemeris(const std::vector<std::uint8_t>& payload);

// UBX-MGA-GAL-ALM (32 bytes), UBX-MGA-BDS-ALM (40 bytes), UBX-MGA-QZSS-ALM
// (36 bytes): an almanac ephemeris (gnss::KeplerianEphemeris::almanac)
// whose week is the message's almanac week as broadcast: Galileo's WNa
// (modulo 4), BeiDou's and QZSS's (modulo 256).
std::optional<gnss::KeplerianEphemeris> mga_galileo_almanac(const std::vector<std::uint8_t>& payload);
std::optional<gnss::KeplerianEphemeris> mga_beidou_almanac(const std::vector<std::uint8_t>& payload);
std::optional<gnss::KeplerianEphemeris> mga_qzss_almanac(const std::vector<std::uint8_t>& payload);

} // namespace ubx
