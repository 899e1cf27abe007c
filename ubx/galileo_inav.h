// Galileo I/NAV (Galileo OS SIS ICD, issue 2.0, section 4.3): each page
// pair as RXM-SFRBX hands it (eight 32-bit words, the even page part in
// the first four, the odd in the next four; u-blox M8 interface
// description), checked by its CRC-24Q, gives a 128-bit word of a word
// type; word types 1 to 4 of one IODnav and the week of a type 5 or 0 give
// an ephemeris.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/bit_string.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ubx {

struct InavWord {
    BitString bits;  // the 128 bits: Data_k of the even part, then Data_j of the odd
    int type = 0;
    bool e5b = false;  // sent on E5b-I; else on E1-B
    std::uint64_t field(std::size_t first, int length) const { return bits.unsigned_at(first, length); }
};

// The word of a page pair, or why none: a pair out of order, an alert
// page, a CRC that fails.
std::optional<InavWord> inav_word(const std::array<std::uint32_t, 8>& words, std::string& why);

// CRC-24Q (the Galileo and BeiDou polynomial 0x1864CFB) over bits.
std::uint32_t crc24q(const BitString& bits);

inline constexpr int inav_iodnav_unknown = -1;
// The IODnav of a word type 1 to 4.
int inav_iodnav(const InavWord& word);

// GST week (12 bits) and time of week of a word type 5, or of a type 0 that
// carries them; nothing otherwise.
struct GstTime {
    int week = 0;
    double seconds_of_week = 0;
};
std::optional<GstTime> inav_time(const InavWord& word);

// Word types 1 to 5 (types 1-4 of one IODnav) as an ephemeris of the GST
// week of `sent` (moved by one where toe lies over half a week away); its
// week is GST week + 1024, as RINEX numbers Galileo weeks.
std::optional<gnss::KeplerianEphemeris> inav_ephemeris(int prn, const std::array<InavWord, 5>& types_1_to_5,
                                                       const GstTime& sent);

} // namespace ubx
