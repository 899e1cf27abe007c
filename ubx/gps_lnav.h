// GPS and QZSS LNAV subframes (IS-GPS-200, section 20.3.2 to 20.3.5; QZSS
// L1C/A is the same message, IS-QZSS-PNT section 4.1.2): the parity of the
// 30-bit words, the ephemeris of subframes 1 to 3 and the almanac pages of
// subframes 4 and 5.
#pragma once

#include "gnss/almanac_page.h"
#include "gnss/constants.h"
#include "gnss/keplerian_ephemeris.h"
#include "yuma/almanac_record.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ubx {

// A subframe's ten words, each its 24 data bits (parity removed), the first
// transmitted bit the most significant.
using LnavWords = std::array<std::uint32_t, 10>;

// IS-GPS-200, section 20.3.5.2: the six parity bits of a 30-bit word (bits
// D1..D30, D1 the most significant) hold for its data, given the last two
// bits D29* and D30* of the word before. A word sent after D30* = 1 carries
// its data bits inverted.
bool lnav_parity_holds(std::uint32_t word30, bool d29_star, bool d30_star);
// The 24 source data bits of a 30-bit word, turned back when D30* is set.
std::uint32_t lnav_data_bits(std::uint32_t word30, bool d30_star);

// The TLM preamble 10001011 (section 20.3.3.1).
inline constexpr std::uint32_t lnav_preamble = 0x8B;

struct LnavHeader {
    int subframe = 0;       // 1..5 from the HOW
    std::uint32_t tow_count = 0;  // truncated TOW count: the next subframe starts at 6 times it, s of week
};
// The HOW's subframe ID and TOW count, or nothing when the TLM does not
// start with the preamble or the subframe ID is not 1..5.
std::optional<LnavHeader> lnav_header(const LnavWords& words);

// Subframe 1: the clock, the 10-bit week, health, accuracy, IODC.
struct LnavClock {
    int week_10bit = 0;
    int codes_on_l2 = 0;
    int ura_index = 0;
    int health = 0;
    int iodc = 0;
    int l2p_flag = 0;
    double tgd_s = 0;
    double toc_s = 0;
    double af2_per_s = 0, af1 = 0, af0_s = 0;
};
LnavClock lnav_clock(const LnavWords& subframe_1);

// Subframes 2 and 3: the orbit; each carries the IODE.
struct LnavOrbit2 {
    int iode = 0;
    double crs_m = 0, delta_n_rad_per_s = 0, m0_rad = 0, cuc_rad = 0, eccentricity = 0, cus_rad = 0, sqrt_a_m = 0;
    double toe_s = 0;
    int fit_flag = 0;
};
struct LnavOrbit3 {
    int iode = 0;
    double cic_rad = 0, omega0_rad = 0, cis_rad = 0, i0_rad = 0, crc_m = 0, omega_rad = 0;
    double omega_dot_rad_per_s = 0, idot_rad_per_s = 0;
};
LnavOrbit2 lnav_orbit_2(const LnavWords& subframe_2);
LnavOrbit3 lnav_orbit_3(const LnavWords& subframe_3);

// Subframes 1 to 3 of one issue (IODE of 2 and 3 the 8 low bits of the
// IODC, section 20.3.4.4) as one ephemeris, its week the full week of toe:
// the broadcast week widened near full_week_of_transmission's era, moved by
// one where toe lies in the week after or before the subframe's. Nothing
// when the issues differ.
std::optional<gnss::KeplerianEphemeris> lnav_ephemeris(char system, int prn, const LnavClock& clock,
                                                       const LnavOrbit2& orbit_2, const LnavOrbit3& orbit_3,
                                                       int full_week_of_transmission, double transmission_s);

// The fit interval in hours of a fit interval flag and IODC (IS-GPS-200,
// section 20.3.4.4 and Table 20-XII).
double lnav_fit_interval_h(int fit_flag, int iodc);

// The page an almanac subframe (4 or 5) carries: its data ID and SV ID
// (word 3, bits 1-8; section 20.3.3.5.1), 0 for a dummy page.
int lnav_page_sv_id(const LnavWords& words);

// An almanac page's values as broadcast (section 20.3.3.5.1.2, Table
// 20-VI): the raw integers, its SV ID in `prn`.
using LnavAlmanacPage = gnss::AlmanacPage;
LnavAlmanacPage lnav_almanac_page(const LnavWords& words);

// Subframe 5 page 25 (SV ID 51): the almanac's toa and its 8-bit week WNa.
struct LnavAlmanacTime {
    std::uint32_t toa = 0;  // 2^12 s
    int week_8bit = 0;
};
LnavAlmanacTime lnav_almanac_time(const LnavWords& subframe_5_page_25);

// The page as the almanac record carries it, scaled by
// gnss::almanac_record; the week as given.
yuma::AlmanacRecord almanac_record(const LnavAlmanacPage& page, int week);

// The interface's pi for semicircles (IS-GPS-200, section 20.3.3.3.1.3 and
// 30.3.3.1.3).
using gnss::gps_pi;

} // namespace ubx
