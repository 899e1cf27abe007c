#include "ubx/beidou_almanac.h"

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

// The PRN of an almanac page: subframe 4 pages 1-24, subframe 5 pages 1-6,
// and subframe 5 pages 11-23 by their AmID (01: PRN 31-43, 10: 44-56, 11:
// 57-63 in pages 11-17); 0 for any other page.
int almanac_prn(int subframe, int page, int am_id) {
    if (subframe == 4 && page >= 1 && page <= 24) return page;
    if (subframe != 5) return 0;
    if (page >= 1 && page <= 6) return 24 + page;
    if (page < 11 || page > 23 || am_id == 0) return 0;
    int prn = 31 + 13 * (am_id - 1) + (page - 11);
    return prn <= 63 ? prn : 0;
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
    return {0, 0};
}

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
std::optional<gnss::KeplerianEphemeris> d1_almanac(const D1Subframe& s, bool d2) {
    const BitString& b = s.bits;
    // D2's pages of PRN 31-63 are not among those read: no AmID there.
    int am_id = d2 ? 0 : static_cast<int>(b.unsigned_at(290, 2));
    auto [subframe, page] = d1_page(s, d2);
    int prn = almanac_prn(subframe, page, am_id);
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

// Page 7: Hea1 to Hea19, page 8: Hea20 to Hea30, nine bits each one after
// the other from the first information bit after Pnum.
std::vector<std::pair<int, int>> d1_almanac_health(const D1Subframe& s, bool d2) {
    auto [subframe, page] = d1_page(s, d2);
    if (subframe != 5 || (page != 7 && page != 8)) return {};
    int first = page == 7 ? 1 : 20;
    int last = page == 7 ? 19 : 30;
    std::vector<std::pair<int, int>> health;
    for (int prn = first; prn <= last; ++prn)
        health.push_back({prn, static_cast<int>(information_bits(s.bits, (prn - first) * health_bits, health_bits))});
    return health;
}

} // namespace ubx
