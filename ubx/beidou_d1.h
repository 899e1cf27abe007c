// BeiDou D1 navigation messages of the MEO and IGSO satellites (BDS-SIS-ICD
// B1I, version 3.0, section 5.2): ten 30-bit words a subframe, as
// RXM-SFRBX hands them (bits 29-0 of each word, BCH parity in place; u-blox
// M8 interface description). Word 1 carries 26 information bits and a
// BCH(15,11,1) code over its last 15 bits, words 2-10 two BCH(15,11,1)
// codes each: information bits 29-19 and 18-8, their check bits 7-4 and
// 3-0. Subframes 1 to 3 of one frame give the ephemeris.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/bit_string.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ubx {

struct D1Subframe {
    BitString bits;   // the 300 bits, parity in place, as the ICD numbers them (from 0 here)
    int subframe = 0;  // FraID, 1..5
    std::uint32_t sow = 0;  // seconds of the BDT week at the subframe's start
};

// The words' BCH codes hold (BDS-SIS-ICD, section 5.1.3: g(x) = x^4 + x + 1).
bool d1_bch_holds(const std::array<std::uint32_t, 10>& words);

// The subframe, or nothing without the preamble 11100010010.
std::optional<D1Subframe> d1_subframe(const std::array<std::uint32_t, 10>& words);

// Subframes 1, 2 and 3 of one frame (their SOW 6 s apart) as an ephemeris;
// its week the BDT week of subframe 1 (13 bits), moved by one where toe lies
// over half a week from the SOW.
std::optional<gnss::KeplerianEphemeris> d1_ephemeris(int prn, const D1Subframe& subframe_1,
                                                     const D1Subframe& subframe_2, const D1Subframe& subframe_3);

// The BDT week of toe: the week of the SOW, moved by one where toe lies
// over half a week from it.
inline int week_of_toe(int week_of_sow, double toe_s, double sow_s) {
    if (toe_s - sow_s < -302400) return week_of_sow + 1;
    if (toe_s - sow_s > 302400) return week_of_sow - 1;
    return week_of_sow;
}

// BeiDou's geostationary satellites broadcast D2, not D1.
inline bool sends_d1(int prn) { return !gnss::beidou_geostationary(prn); }

} // namespace ubx
