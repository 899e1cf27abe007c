#include "ubx/beidou_almanac.h"

#include <algorithm>
#include <cmath>

namespace ubx {
namespace {

// Pi for BeiDou's semicircles (BDS-SIS-ICD, section 5.2.4.11).
constexpr double pi = 3.1415926535898;
// The reference inclination of the almanac's delta i (section 5.2.4.15):
// 0.30 semicircles for the MEO and IGSO satellites, 0 for the GEO ones.
constexpr double meo_igso_inclination_semicircles = 0.30;
constexpr double toa_unit_s = 4096;  // 2^12 s

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

// The extended almanac's identifiers (BDS-SIS-ICD B1I, version 3.0, section
// 5.2.3, the figures of subframes 4 and 5; section 5.2.4, AmEpID and AmID):
// both two bits. AmEpID ends the almanac pages of PRN 1-30, bits 291-292 of
// the subframe (numbered from 1 there, 290 here); 11 announces the extended
// almanac. Pages 11-23 carry their AmID in the same two bits; page 24 right
// after its thirteenth health, bits 216-217 (215 here).
constexpr std::size_t am_ep_id_bit = 290;
constexpr std::size_t page_24_am_id_bit = 215;
constexpr int extension_broadcast = 3;  // AmEpID 11

// The first PRN of the thirteen an AmID names (01: 31-43, 10: 44-56, 11:
// 57-63); 0 for AmID 00, reserved.
int first_extended_prn(int am_id) { return am_id == 0 ? 0 : 31 + 13 * (am_id - 1); }
constexpr int last_prn = 63;

// The PRN of an almanac page: subframe 4 pages 1-24, subframe 5 pages 1-6,
// and subframe 5 pages 11-23 by their AmID (11 stops at page 17, PRN 63);
// 0 for any other page.
int almanac_prn(int subframe, int page, int am_id) {
    if (subframe == 4 && page >= 1 && page <= 24) return page;
    if (subframe != 5) return 0;
    if (page >= 1 && page <= 6) return 24 + page;
    if (page < 11 || page > 23 || am_id == 0) return 0;
    int prn = first_extended_prn(am_id) + (page - 11);
    return prn <= last_prn ? prn : 0;
}

// Pnum: bits 44-50 of the subframe (section 5.2.4.2), after one reserved bit.
int page_number(const D1Subframe& s) { return static_cast<int>(s.bits.unsigned_at(43, 7)); }

// A page as the D1 subframe and page laid out alike: a D2 subframe 5 page
// (section 5.3.3) in D1's numbers; {0, 0} for a D2 page of another kind.
std::pair<int, int> d1_page(const D1Subframe& s, bool d2) {
    int page = page_number(s);
    if (!d2) return {s.subframe, page};
    if (s.subframe != 5) return {0, 0};
    if (page >= 37 && page <= 60) return {4, page - 36};
    if (page >= 95 && page <= 100) return {5, page - 94};
    if (page == 35 || page == 36) return {5, page - 28};
    if (page >= 103 && page <= 116) return {5, page - 92};
    return {0, 0};
}

// Subframe 5 pages 11-24: read only as the AmEpID heard allows.
bool extended_page(std::pair<int, int> page) { return page.first == 5 && page.second >= 11 && page.second <= 24; }

// The information bits after Pnum, counted from 0: two at the end of word
// 2, then the 22 of each word 3 to 10 (the 8 BCH bits after each passed).
std::uint64_t information_bits(const BitString& b, int from, int count) {
    std::uint64_t value = 0;
    for (int k = from; k < from + count; ++k) {
        int at = k < 2 ? 50 + k : 60 + 30 * ((k - 2) / 22) + (k - 2) % 22;
        value = value << 1 | b.unsigned_at(static_cast<std::size_t>(at), 1);
    }
    return value;
}

constexpr int health_bits = 9;

} // namespace

int d1_page_number(const D1Subframe& s) { return page_number(s); }

// The almanac page's fields (section 5.2.3, the figures of subframes 4 and
// 5; scale factors of section 5.2.4.15), numbered from 0 here with the BCH
// bits in place.
std::optional<gnss::KeplerianEphemeris> d1_almanac(const D1Subframe& s, bool d2, bool extension_announced) {
    const BitString& b = s.bits;
    auto page = d1_page(s, d2);
    if (extended_page(page) && !extension_announced) return std::nullopt;
    int prn = almanac_prn(page.first, page.second, static_cast<int>(b.unsigned_at(am_ep_id_bit, 2)));
    if (prn == 0) return std::nullopt;
    std::uint64_t sqrt_a = b.unsigned_joined(50, 2, 60, 22);
    if (sqrt_a == 0) return std::nullopt;  // no almanac for this PRN
    gnss::KeplerianEphemeris e;
    e.system = 'C';
    e.prn = prn;
    e.message = d2 ? "D2" : "D1";
    e.almanac = true;
    e.sqrt_a_m = scaled(static_cast<std::int64_t>(sqrt_a), -11);
    e.af1 = scaled(b.signed_at(90, 11), -38);
    e.af0_s = scaled(b.signed_at(101, 11), -20);
    e.omega0_rad = scaled(b.signed_joined(120, 22, 150, 2), -23) * pi;
    e.eccentricity = scaled(static_cast<std::int64_t>(b.unsigned_at(152, 17)), -21);
    double reference = gnss::beidou_geostationary(prn) ? 0 : meo_igso_inclination_semicircles;
    e.i0_rad = (reference + scaled(b.signed_joined(169, 3, 180, 13), -19)) * pi;
    e.toe_s = e.toc_s = static_cast<double>(b.unsigned_at(193, 8)) * toa_unit_s;
    e.omega_dot_rad_per_s = scaled(b.signed_joined(201, 1, 210, 16), -38) * pi;
    e.omega_rad = scaled(b.signed_joined(226, 6, 240, 18), -23) * pi;
    e.m0_rad = scaled(b.signed_joined(258, 4, 270, 20), -23) * pi;
    return e;
}

std::optional<D1AlmanacTime> d1_almanac_time(const D1Subframe& s, bool d2) {
    if (d1_page(s, d2) != std::pair{5, 8}) return std::nullopt;
    return D1AlmanacTime{static_cast<int>(s.bits.unsigned_at(189, 8)),
                         static_cast<double>(s.bits.unsigned_joined(197, 5, 210, 3)) * toa_unit_s};
}

// Page 7: Hea1 to Hea19, page 8: Hea20 to Hea30, page 24: the thirteen
// PRNs of its AmID (seven for 11), nine bits each one after the other from
// the first information bit after Pnum.
std::vector<std::pair<int, int>> d1_almanac_health(const D1Subframe& s, bool d2, bool extension_announced) {
    auto page = d1_page(s, d2);
    if (page.first != 5) return {};
    int first = 0, last = 0;
    if (page.second == 7) {
        first = 1;
        last = 19;
    } else if (page.second == 8) {
        first = 20;
        last = 30;
    } else if (page.second == 24 && extension_announced) {
        first = first_extended_prn(static_cast<int>(s.bits.unsigned_at(page_24_am_id_bit, 2)));
        last = std::min(first + 12, last_prn);
    }
    if (first == 0) return {};
    std::vector<std::pair<int, int>> health;
    for (int prn = first; prn <= last; ++prn)
        health.push_back({prn, static_cast<int>(information_bits(s.bits, (prn - first) * health_bits, health_bits))});
    return health;
}

std::optional<int> d1_almanac_extension_id(const D1Subframe& s, bool d2) {
    auto [subframe, page] = d1_page(s, d2);
    bool of_prn_1_to_30 = (subframe == 4 && page >= 1 && page <= 24) || (subframe == 5 && page >= 1 && page <= 6);
    if (!of_prn_1_to_30) return std::nullopt;
    return static_cast<int>(s.bits.unsigned_at(am_ep_id_bit, 2));
}

bool almanac_extension_announced(const AlmanacExtensionHeard& heard, std::uint32_t page_sow, bool d2) {
    constexpr std::uint32_t seconds_a_week = 604800, d1_frame_s = 30, d2_subframe_5_round_s = 360;
    std::uint32_t since_s = (page_sow % seconds_a_week + seconds_a_week - heard.sow % seconds_a_week) % seconds_a_week;
    return heard.am_ep_id == extension_broadcast && since_s < (d2 ? d2_subframe_5_round_s : d1_frame_s);
}

} // namespace ubx
