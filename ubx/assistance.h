// The GPS orbits of u-blox's assistance messages (u-blox 6 and M8 receiver
// interface descriptions): UBX-AID-ALM and UBX-AID-EPH, the replies of
// u-blox 5 to M8 to a poll, which carry words 3 to 10 of the broadcast
// subframes; and UBX-MGA-GPS-EPH and UBX-MGA-GPS-ALM of AssistNow files,
// which carry the broadcast integers field by field; and UBX-MGA-GLO-ALM,
// a GLONASS slot's almanac (strings 6-15) likewise.
#pragma once

#include "gnss/glonass_records.h"
#include "gnss/keplerian_ephemeris.h"
#include "ubx/gps_lnav.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ubx {

inline constexpr std::uint8_t id_aid_alm = 0x30, id_aid_eph = 0x31;
inline constexpr std::uint8_t id_mga_gps = 0x00, id_mga_glo = 0x06;
inline constexpr std::uint8_t mga_type_ephemeris = 1, mga_type_almanac = 2;

// UBX-AID-ALM: svid, week, and (when the receiver holds an almanac for the
// satellite) the eight words 3-10 of its page, 24 data bits each in bits
// 23-0.
struct AidAlmanac {
    int sv_id = 0;
    int week = 0;                         // as the receiver gives it
    std::optional<LnavAlmanacPage> page;  // none: the receiver holds none
};
// Nothing when the payload is not 8 or 40 bytes, or its page names another SV.
std::optional<AidAlmanac> aid_almanac(const std::vector<std::uint8_t>& payload);

// UBX-AID-EPH: svid, HOW, and (HOW not 0) words 3-10 of subframes 1, 2 and
// 3 as whole subframes (the TLM and HOW put back).
struct AidEphemeris {
    int sv_id = 0;
    std::vector<LnavWords> subframes;  // 1, 2 and 3, or empty
};
std::optional<AidEphemeris> aid_ephemeris(const std::vector<std::uint8_t>& payload);

// UBX-MGA-GPS-EPH (68 bytes): the ephemeris of one satellite, without its
// week (given as full_week: toe's week).
std::optional<gnss::KeplerianEphemeris> mga_gps_ephemeris(const std::vector<std::uint8_t>& payload, int full_week);

// UBX-MGA-GPS-ALM (36 bytes): one almanac page and its 8-bit week WNa.
struct MgaAlmanac {
    LnavAlmanacPage page;
    int week_8bit = 0;
};
std::optional<MgaAlmanac> mga_gps_almanac(const std::vector<std::uint8_t>& payload);

// UBX-MGA-GLO-ALM (36 bytes): one slot's almanac with its day N^A; the
// message has no four-year interval (left 0 for the caller to settle).
// Nothing when the payload is not 36 bytes.
std::optional<gnss::GlonassAlmanac> mga_glonass_almanac(const std::vector<std::uint8_t>& payload);

} // namespace ubx
