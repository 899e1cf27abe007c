#include "ubx/assistance.h"

#include "ubx/little_endian.h"

#include <cmath>

namespace ubx {
namespace {

double scaled(double value, int power_of_two) { return std::ldexp(value, power_of_two); }

// A subframe of its words 3-10, with the TLM preamble and a HOW naming it.
LnavWords subframe_of(const std::vector<std::uint8_t>& p, std::size_t first_word, std::uint32_t how, int subframe) {
    LnavWords words{};
    words[0] = lnav_preamble << 16;
    words[1] = (how & 0xFFFFE3) | static_cast<std::uint32_t>(subframe) << 2;  // subframe ID in HOW bits 20-22
    for (std::size_t i = 0; i < 8; ++i) words[i + 2] = u4(p, first_word + 4 * i) & 0xFFFFFF;
    return words;
}

} // namespace

std::optional<AidAlmanac> aid_almanac(const std::vector<std::uint8_t>& p) {
    if (p.size() != 8 && p.size() != 40) return std::nullopt;
    AidAlmanac a;
    a.sv_id = static_cast<int>(u4(p, 0));
    a.week = static_cast<int>(u4(p, 4));
    if (p.size() == 40) {
        LnavAlmanacPage page = lnav_almanac_page(subframe_of(p, 8, 0, 5));
        if (page.prn != a.sv_id) return std::nullopt;
        a.page = page;
    }
    return a;
}

std::optional<AidEphemeris> aid_ephemeris(const std::vector<std::uint8_t>& p) {
    if (p.size() != 8 && p.size() != 104) return std::nullopt;
    AidEphemeris e;
    e.sv_id = static_cast<int>(u4(p, 0));
    std::uint32_t how = u4(p, 4) & 0xFFFFFF;
    if (p.size() == 104 && how != 0)
        for (int k = 0; k < 3; ++k) e.subframes.push_back(subframe_of(p, 8 + 32 * static_cast<std::size_t>(k), how, k + 1));
    return e;
}

// Field by field: type, version, svId, reserved, fitInterval, uraIndex,
// svHealth, tgd, iodc, toc, reserved, af2, af1, af0, crs, deltaN, m0, cuc,
// cus, e, sqrtA, toe, cic, omega0, cis, crc, i0, omega, omegaDot, idot;
// the scale factors those of IS-GPS-200, Tables 20-I and 20-III.
std::optional<gnss::KeplerianEphemeris> mga_gps_ephemeris(const std::vector<std::uint8_t>& p, int full_week) {
    if (p.size() != 68 || p[0] != mga_type_ephemeris) return std::nullopt;
    const double pi = gps_pi;
    gnss::KeplerianEphemeris e;
    e.system = 'G';
    e.prn = p[2];
    e.week = full_week;
    e.fit_flag = p[4];
    e.accuracy_index = p[5];
    e.health = p[6];
    e.tgd1_s = scaled(i1(p, 7), -31);
    e.iodc = u2(p, 8);
    e.iode = e.iodc & 0xFF;
    e.fit_interval_h = lnav_fit_interval_h(e.fit_flag, e.iodc);
    e.toc_s = scaled(u2(p, 10), 4);
    e.af2_per_s = scaled(i1(p, 13), -55);
    e.af1 = scaled(i2(p, 14), -43);
    e.af0_s = scaled(i4(p, 16), -31);
    e.crs_m = scaled(i2(p, 20), -5);
    e.delta_n_rad_per_s = scaled(i2(p, 22), -43) * pi;
    e.m0_rad = scaled(i4(p, 24), -31) * pi;
    e.cuc_rad = scaled(i2(p, 28), -29);
    e.cus_rad = scaled(i2(p, 30), -29);
    e.eccentricity = scaled(u4(p, 32), -33);
    e.sqrt_a_m = scaled(u4(p, 36), -19);
    e.toe_s = scaled(u2(p, 40), 4);
    e.cic_rad = scaled(i2(p, 42), -29);
    e.omega0_rad = scaled(i4(p, 44), -31) * pi;
    e.cis_rad = scaled(i2(p, 48), -29);
    e.crc_m = scaled(i2(p, 50), -5);
    e.i0_rad = scaled(i4(p, 52), -31) * pi;
    e.omega_rad = scaled(i4(p, 56), -31) * pi;
    e.omega_dot_rad_per_s = scaled(i4(p, 60), -43) * pi;
    e.idot_rad_per_s = scaled(i2(p, 64), -43) * pi;
    return e;
}

// type, version, svId, svHealth, e, almWNa, toa, deltaI, omegaDot, sqrtA,
// omega0, omega, m0, af0, af1, reserved (Table 20-VI scale factors).
std::optional<MgaAlmanac> mga_gps_almanac(const std::vector<std::uint8_t>& p) {
    if (p.size() != 36 || p[0] != mga_type_almanac) return std::nullopt;
    MgaAlmanac a;
    a.page.prn = p[2];
    a.page.health = p[3];
    a.page.eccentricity = u2(p, 4);
    a.week_8bit = p[6];
    a.page.toa = p[7];
    a.page.delta_i = i2(p, 8);
    a.page.omega_dot = i2(p, 10);
    a.page.sqrt_a = u4(p, 12);
    a.page.omega0 = i4(p, 16);
    a.page.omega = i4(p, 20);
    a.page.m0 = i4(p, 24);
    a.page.af0 = i2(p, 28);
    a.page.af1 = i2(p, 30);
    return a;
}

// u-blox M8 receiver interface description, UBX-MGA-GLO-ALM: type, version,
// svId, reserved, N (U2, days), M, C, tau (I2, 2^-18 s), epsilon (U2,
// 2^-20), lambda (I4, 2^-20 semicircles), deltaI (I4, 2^-20 semicircles),
// tLambda (U4, 2^-5 s), deltaT (I4, 2^-9 s), deltaDT (I1, 2^-14 s), H (I1),
// omega (I2, 2^-15 semicircles), 4 reserved bytes: the scales of the
// broadcast fields (GLONASS ICD edition 5.1, section 4.5).
std::optional<gnss::GlonassAlmanac> mga_glonass_almanac(const std::vector<std::uint8_t>& p) {
    constexpr double pi = 3.14159265358979323846;  // the semicircle of the ICD
    if (p.size() != 36) return std::nullopt;
    gnss::GlonassAlmanac a;
    a.slot = p[2];
    a.day_in_four_years = u2(p, 4);
    a.healthy = p[7] != 0;
    a.clock_correction_s = scaled(i2(p, 8), -18);
    a.eccentricity = scaled(u2(p, 10), -20);
    a.first_node_longitude_rad = scaled(i4(p, 12), -20) * pi;
    a.inclination_correction_rad = scaled(i4(p, 16), -20) * pi;
    a.first_node_time_s = scaled(u4(p, 20), -5);
    a.draconic_period_correction_s = scaled(i4(p, 24), -9);
    a.draconic_period_rate_s_per_rev = scaled(i1(p, 28), -14);
    a.frequency_channel = i1(p, 29);
    a.argument_of_perigee_rad = scaled(i2(p, 30), -15) * pi;
    return a;
}

} // namespace ubx
