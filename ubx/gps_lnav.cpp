#include "ubx/gps_lnav.h"

#include "gnss/almanac_page.h"
#include "gnss/range_accuracy.h"
#include "ubx/bit_string.h"

#include <bit>
#include <cmath>
#include <initializer_list>

namespace ubx {
namespace {

// The data bits d1..d24 that each parity bit D25..D30 sums, and whether it
// adds D29* (true) or D30* (IS-GPS-200, Table 20-XIV).
struct ParityEquation {
    std::initializer_list<int> data_bits;
    bool with_d29_star;
};
const ParityEquation parity_equations[6] = {
    {{1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23}, true},
    {{2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24}, false},
    {{1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22}, true},
    {{2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23}, false},
    {{1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24}, false},
    {{3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24}, true},
};

BitString bits_of(const LnavWords& words) {
    BitString bits;
    for (std::uint32_t w : words) bits.append(w, 24);
    return bits;
}

// Where IS-GPS-200 puts a field: word 1..10, bit 1..24 of its data.
std::size_t at(int word, int bit) { return static_cast<std::size_t>((word - 1) * 24 + bit - 1); }

std::uint64_t u(const BitString& b, int word, int bit, int length) { return b.unsigned_at(at(word, bit), length); }
std::int64_t s(const BitString& b, int word, int bit, int length) { return b.signed_at(at(word, bit), length); }
// A field whose 8 most significant bits end one word and whose 24 others
// fill the next.
std::uint64_t u32_split(const BitString& b, int word) { return b.unsigned_joined(at(word, 17), 8, at(word + 1, 1), 24); }
std::int64_t s32_split(const BitString& b, int word) { return b.signed_joined(at(word, 17), 8, at(word + 1, 1), 24); }

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }
double scaled(std::uint64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

} // namespace

double lnav_fit_interval_h(int fit_flag, int iodc) {
    if (fit_flag == 0) return 4;
    if (iodc >= 240 && iodc <= 247) return 8;
    if ((iodc >= 248 && iodc <= 255) || iodc == 496) return 14;
    if ((iodc >= 497 && iodc <= 503) || (iodc >= 1021 && iodc <= 1023)) return 26;
    return 6;
}

bool lnav_parity_holds(std::uint32_t word30, bool d29_star, bool d30_star) {
    std::uint32_t data = lnav_data_bits(word30, d30_star);
    std::uint32_t parity = 0;
    for (const ParityEquation& eq : parity_equations) {
        unsigned sum = eq.with_d29_star ? d29_star : d30_star;
        for (int bit : eq.data_bits) sum ^= (data >> (24 - bit)) & 1;
        parity = parity << 1 | sum;
    }
    return parity == (word30 & 0x3F);
}

std::uint32_t lnav_data_bits(std::uint32_t word30, bool d30_star) {
    std::uint32_t data = (word30 >> 6) & 0xFFFFFF;
    return d30_star ? data ^ 0xFFFFFF : data;
}

std::optional<LnavHeader> lnav_header(const LnavWords& words) {
    BitString b = bits_of(words);
    if (u(b, 1, 1, 8) != lnav_preamble) return std::nullopt;
    LnavHeader h;
    h.tow_count = static_cast<std::uint32_t>(u(b, 2, 1, 17));
    h.subframe = static_cast<int>(u(b, 2, 20, 3));
    if (h.subframe < 1 || h.subframe > 5) return std::nullopt;
    return h;
}

// Scale factors: IS-GPS-200, Table 20-I (subframe 1) and Table 20-III
// (subframes 2 and 3).
LnavClock lnav_clock(const LnavWords& words) {
    BitString b = bits_of(words);
    LnavClock c;
    c.week_10bit = static_cast<int>(u(b, 3, 1, 10));
    c.codes_on_l2 = static_cast<int>(u(b, 3, 11, 2));
    c.ura_index = static_cast<int>(u(b, 3, 13, 4));
    c.health = static_cast<int>(u(b, 3, 17, 6));
    c.iodc = static_cast<int>(b.unsigned_joined(at(3, 23), 2, at(8, 1), 8));
    c.l2p_flag = static_cast<int>(u(b, 4, 1, 1));
    c.tgd_s = scaled(s(b, 7, 17, 8), -31);
    c.toc_s = scaled(u(b, 8, 9, 16), 4);
    c.af2_per_s = scaled(s(b, 9, 1, 8), -55);
    c.af1 = scaled(s(b, 9, 9, 16), -43);
    c.af0_s = scaled(s(b, 10, 1, 22), -31);
    return c;
}

LnavOrbit2 lnav_orbit_2(const LnavWords& words) {
    BitString b = bits_of(words);
    LnavOrbit2 o;
    o.iode = static_cast<int>(u(b, 3, 1, 8));
    o.crs_m = scaled(s(b, 3, 9, 16), -5);
    o.delta_n_rad_per_s = scaled(s(b, 4, 1, 16), -43) * gps_pi;
    o.m0_rad = scaled(s32_split(b, 4), -31) * gps_pi;
    o.cuc_rad = scaled(s(b, 6, 1, 16), -29);
    o.eccentricity = scaled(u32_split(b, 6), -33);
    o.cus_rad = scaled(s(b, 8, 1, 16), -29);
    o.sqrt_a_m = scaled(u32_split(b, 8), -19);
    o.toe_s = scaled(u(b, 10, 1, 16), 4);
    o.fit_flag = static_cast<int>(u(b, 10, 17, 1));
    return o;
}

LnavOrbit3 lnav_orbit_3(const LnavWords& words) {
    BitString b = bits_of(words);
    LnavOrbit3 o;
    o.cic_rad = scaled(s(b, 3, 1, 16), -29);
    o.omega0_rad = scaled(s32_split(b, 3), -31) * gps_pi;
    o.cis_rad = scaled(s(b, 5, 1, 16), -29);
    o.i0_rad = scaled(s32_split(b, 5), -31) * gps_pi;
    o.crc_m = scaled(s(b, 7, 1, 16), -5);
    o.omega_rad = scaled(s32_split(b, 7), -31) * gps_pi;
    o.omega_dot_rad_per_s = scaled(s(b, 9, 1, 24), -43) * gps_pi;
    o.iode = static_cast<int>(u(b, 10, 1, 8));
    o.idot_rad_per_s = scaled(s(b, 10, 9, 14), -43) * gps_pi;
    return o;
}

std::optional<gnss::KeplerianEphemeris> lnav_ephemeris(char system, int prn, const LnavClock& clock,
                                                       const LnavOrbit2& orbit_2, const LnavOrbit3& orbit_3,
                                                       int full_week_of_transmission, double transmission_s) {
    if (orbit_2.iode != orbit_3.iode || orbit_2.iode != (clock.iodc & 0xFF)) return std::nullopt;
    gnss::KeplerianEphemeris e;
    e.system = system;
    e.prn = prn;
    e.message = "LNAV";
    // The week of toe: the transmission's, or the one after or before when
    // toe lies more than half a week away.
    int week = full_week_of_transmission;
    if (orbit_2.toe_s - transmission_s < -302400) ++week;
    if (orbit_2.toe_s - transmission_s > 302400) --week;
    e.week = week;
    e.transmission_s = transmission_s + (full_week_of_transmission - week) * 604800.0;
    e.toc_s = clock.toc_s;
    e.toe_s = orbit_2.toe_s;
    e.af0_s = clock.af0_s;
    e.af1 = clock.af1;
    e.af2_per_s = clock.af2_per_s;
    e.iode = orbit_2.iode;
    e.iodc = clock.iodc;
    e.sqrt_a_m = orbit_2.sqrt_a_m;
    e.eccentricity = orbit_2.eccentricity;
    e.i0_rad = orbit_3.i0_rad;
    e.omega0_rad = orbit_3.omega0_rad;
    e.omega_rad = orbit_3.omega_rad;
    e.m0_rad = orbit_2.m0_rad;
    e.delta_n_rad_per_s = orbit_2.delta_n_rad_per_s;
    e.idot_rad_per_s = orbit_3.idot_rad_per_s;
    e.omega_dot_rad_per_s = orbit_3.omega_dot_rad_per_s;
    e.cuc_rad = orbit_2.cuc_rad;
    e.cus_rad = orbit_2.cus_rad;
    e.crc_m = orbit_3.crc_m;
    e.crs_m = orbit_2.crs_m;
    e.cic_rad = orbit_3.cic_rad;
    e.cis_rad = orbit_3.cis_rad;
    e.tgd1_s = clock.tgd_s;
    e.health = clock.health;
    e.accuracy_index = clock.ura_index;
    e.accuracy_m = gnss::ura_nominal_m(clock.ura_index);
    e.fit_flag = orbit_2.fit_flag;
    // QZSS: a flag of 0 means 2 hours (IS-QZSS-PNT, section 4.1.2.4).
    e.fit_interval_h = system == 'J' && orbit_2.fit_flag == 0 ? 2 : lnav_fit_interval_h(orbit_2.fit_flag, clock.iodc);
    e.codes = clock.codes_on_l2;
    e.l2p_flag = clock.l2p_flag;
    return e;
}

int lnav_page_sv_id(const LnavWords& words) { return static_cast<int>(u(bits_of(words), 3, 3, 6)); }

// Table 20-VI (almanac parameters) and section 20.3.3.5.1.2.
LnavAlmanacPage lnav_almanac_page(const LnavWords& words) {
    BitString b = bits_of(words);
    LnavAlmanacPage p;
    p.prn = static_cast<int>(u(b, 3, 3, 6));
    p.eccentricity = static_cast<std::uint32_t>(u(b, 3, 9, 16));
    p.toa = static_cast<std::uint32_t>(u(b, 4, 1, 8));
    p.delta_i = static_cast<std::int32_t>(s(b, 4, 9, 16));
    p.omega_dot = static_cast<std::int32_t>(s(b, 5, 1, 16));
    p.health = static_cast<int>(u(b, 5, 17, 8));
    p.sqrt_a = static_cast<std::uint32_t>(u(b, 6, 1, 24));
    p.omega0 = static_cast<std::int32_t>(s(b, 7, 1, 24));
    p.omega = static_cast<std::int32_t>(s(b, 8, 1, 24));
    p.m0 = static_cast<std::int32_t>(s(b, 9, 1, 24));
    p.af0 = static_cast<std::int32_t>(b.signed_joined(at(10, 1), 8, at(10, 20), 3));
    p.af1 = static_cast<std::int32_t>(s(b, 10, 9, 11));
    return p;
}

LnavAlmanacTime lnav_almanac_time(const LnavWords& words) {
    BitString b = bits_of(words);
    return {static_cast<std::uint32_t>(u(b, 3, 9, 8)), static_cast<int>(u(b, 3, 17, 8))};
}

yuma::AlmanacRecord almanac_record(const LnavAlmanacPage& p, int week) {
    gnss::AlmanacPage page = p;
    page.week = week;
    return gnss::almanac_record(page);
}

} // namespace ubx
