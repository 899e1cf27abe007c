#include "ubx/mga_keplerian.h"

#include "gnss/range_accuracy.h"
#include "ubx/assistance.h"
#include "ubx/little_endian.h"
#include "ubx/qzss_almanac.h"

#include <cmath>

namespace ubx {
namespace {

// The semicircle of each system's interface document: Galileo OS SIS ICD
// section 5.1.1, BDS-SIS-ICD section 5.2.4.11 (both 3.1415926535898).
constexpr double pi = 3.1415926535898;

double scaled(double value, int power_of_two) { return std::ldexp(value, power_of_two); }

// The almanac's reference orbit (Galileo OS SIS ICD, section 5.1.10).
const double galileo_nominal_sqrt_a_m = std::sqrt(29600000.0);
constexpr double galileo_nominal_inclination_semicircles = 56.0 / 180.0;
// BeiDou's almanac inclination reference (BDS-SIS-ICD, section 5.2.4.15).
constexpr double beidou_meo_igso_inclination_semicircles = 0.30;

} // namespace

// type, version, svId, reserved, iodNav, deltaN, m0, e, sqrtA, omega0, i0,
// omega, omegaDot, iDot, cuc, cus, crc, crs, cic, cis, toe, af0, af1, af2,
// sisaIndexE1E5b, toc, bgdE1E5b, reserved, healthE1B, dataValidityE1B,
// healthE5b, dataValidityE5b, reserved: the scale factors of the I/NAV
// words (Galileo OS SIS ICD, section 5.1).
std::optional<gnss::KeplerianEphemeris> mga_galileo_ephemeris(const std::vector<std::uint8_t>& p) {
    if (p.size() != 76 || p[0] != mga_type_ephemeris) return std::nullopt;
    gnss::KeplerianEphemeris e;
    e.system = 'E';
    e.prn = p[2];
    e.message = "INAV";
    e.iode = u2(p, 4);
    e.delta_n_rad_per_s = scaled(i2(p, 6), -43) * pi;
    e.m0_rad = scaled(i4(p, 8), -31) * pi;
    e.eccentricity = scaled(u4(p, 12), -33);
    e.sqrt_a_m = scaled(u4(p, 16), -19);
    e.omega0_rad = scaled(i4(p, 20), -31) * pi;
    e.i0_rad = scaled(i4(p, 24), -31) * pi;
    e.omega_rad = scaled(i4(p, 28), -31) * pi;
    e.omega_dot_rad_per_s = scaled(i4(p, 32), -43) * pi;
    e.idot_rad_per_s = scaled(i2(p, 36), -43) * pi;
    e.cuc_rad = scaled(i2(p, 38), -29);
    e.cus_rad = scaled(i2(p, 40), -29);
    e.crc_m = scaled(i2(p, 42), -5);
    e.crs_m = scaled(i2(p, 44), -5);
    e.cic_rad = scaled(i2(p, 46), -29);
    e.cis_rad = scaled(i2(p, 48), -29);
    e.toe_s = u2(p, 50) * 60.0;
    e.af0_s = scaled(i4(p, 52), -34);
    e.af1 = scaled(i4(p, 56), -46);
    e.af2_per_s = scaled(i1(p, 60), -59);
    e.accuracy_index = p[61];
    e.toc_s = u2(p, 62) * 60.0;
    e.tgd2_s = scaled(i2(p, 64), -32);  // BGD E1-E5b
    // Health as the I/NAV path packs it: E1-B DVS and HS, E5b DVS and HS.
    e.health = (p[69] & 1) | (p[68] & 3) << 1 | (p[71] & 1) << 6 | (p[70] & 3) << 7;
    e.codes = 1 | 4 | 512;
    return e;
}

// type, version, svId, reserved, SatH1, IODC (AODC), a2, a1, a0, toc,
// TGD1, URAI, IODE (AODE), toe, sqrtA, e, omega, deltaN, IDOT, M0, Omega0,
// OmegaDot, i0, Cuc, Cus, Crc, Crs, Cic, Cis, reserved: the D1 scale
// factors (BDS-SIS-ICD, section 5.2.4).
std::optional<gnss::KeplerianEphemeris> mga_beidou_ephemeris(const std::vector<std::uint8_t>& p) {
    if (p.size() != 88 || p[0] != mga_type_ephemeris) return std::nullopt;
    gnss::KeplerianEphemeris e;
    e.system = 'C';
    e.prn = p[2];
    e.message = gnss::beidou_geostationary(e.prn) ? "D2" : "D1";
    e.health = p[4];
    e.iodc = p[5];
    e.af2_per_s = scaled(i2(p, 6), -66);
    e.af1 = scaled(i4(p, 8), -50);
    e.af0_s = scaled(i4(p, 12), -33);
    e.toc_s = u4(p, 16) * 8.0;
    e.tgd1_s = i2(p, 20) * 0.1e-9;
    e.accuracy_index = p[22];
    e.accuracy_m = gnss::ura_nominal_m(e.accuracy_index);
    e.iode = p[23];
    e.toe_s = u4(p, 24) * 8.0;
    e.sqrt_a_m = scaled(u4(p, 28), -19);
    e.eccentricity = scaled(u4(p, 32), -33);
    e.omega_rad = scaled(i4(p, 36), -31) * pi;
    e.delta_n_rad_per_s = scaled(i2(p, 40), -43) * pi;
    e.idot_rad_per_s = scaled(i2(p, 42), -43) * pi;
    e.m0_rad = scaled(i4(p, 44), -31) * pi;
    e.omega0_rad = scaled(i4(p, 48), -31) * pi;
    e.omega_dot_rad_per_s = scaled(i4(p, 52), -43) * pi;
    e.i0_rad = scaled(i4(p, 56), -31) * pi;
    e.cuc_rad = scaled(i4(p, 60), -31);
    e.cus_rad = scaled(i4(p, 64), -31);
    e.crc_m = scaled(i4(p, 68), -6);
    e.crs_m = scaled(i4(p, 72), -6);
    e.cic_rad = scaled(i4(p, 76), -31);
    e.cis_rad = scaled(i4(p, 80), -31);
    return e;
}

// The layout of UBX-MGA-GPS-EPH (ubx/assistance.h), for QZSS: the fit
// interval flag 0 meaning 2 hours (IS-QZSS-PNT, section 4.1.2.4).
std::optional<gnss::KeplerianEphemeris> mga_qzss_ephemeris(const std::vector<std::uint8_t>& p) {
    auto e = mga_gps_ephemeris(p, 0);
    if (!e) return std::nullopt;
    e->system = 'J';
    if (e->fit_flag == 0) e->fit_interval_h = 2;
    return e;
}

// type, version, svId, reserved, ioda, almWNa, toa, deltaSqrtA, e, deltaI,
// omega0, omegaDot, omega, m0, af0, af1, healthE1B, healthE5b, reserved:
// the scale factors of word types 7-10 (Galileo OS SIS ICD, section 5.1.10).
std::optional<gnss::KeplerianEphemeris> mga_galileo_almanac(const std::vector<std::uint8_t>& p) {
    if (p.size() != 32 || p[0] != mga_type_almanac) return std::nullopt;
    gnss::KeplerianEphemeris e;
    e.system = 'E';
    e.prn = p[2];
    e.message = "INAV";
    e.almanac = true;
    e.iode = p[4];
    e.week = p[5] & 3;
    e.toe_s = e.toc_s = u2(p, 6) * 600.0;
    e.sqrt_a_m = galileo_nominal_sqrt_a_m + scaled(i2(p, 8), -9);
    e.eccentricity = scaled(u2(p, 10), -16);
    e.i0_rad = (galileo_nominal_inclination_semicircles + scaled(i2(p, 12), -14)) * pi;
    e.omega0_rad = scaled(i2(p, 14), -15) * pi;
    e.omega_dot_rad_per_s = scaled(i2(p, 16), -33) * pi;
    e.omega_rad = scaled(i2(p, 18), -15) * pi;
    e.m0_rad = scaled(i2(p, 20), -15) * pi;
    e.af0_s = scaled(i2(p, 22), -19);
    e.af1 = scaled(i2(p, 24), -38);
    e.health = (p[26] & 3) << 1 | (p[27] & 3) << 7;
    return e;
}

// type, version, svId, reserved, Wna, toa, deltaI, sqrtA, e, omega, M0,
// Omega0, omegaDot, a0, a1, reserved: the scale factors of the D1 almanac
// pages (BDS-SIS-ICD, section 5.2.4.15).
std::optional<gnss::KeplerianEphemeris> mga_beidou_almanac(const std::vector<std::uint8_t>& p) {
    if (p.size() != 40 || p[0] != mga_type_almanac) return std::nullopt;
    gnss::KeplerianEphemeris e;
    e.system = 'C';
    e.prn = p[2];
    e.message = "D1";
    e.almanac = true;
    e.week = p[4];
    e.toe_s = e.toc_s = p[5] * 4096.0;
    double reference = gnss::beidou_geostationary(e.prn) ? 0 : beidou_meo_igso_inclination_semicircles;
    e.i0_rad = (reference + scaled(i2(p, 6), -19)) * pi;
    e.sqrt_a_m = scaled(u4(p, 8), -11);
    e.eccentricity = scaled(u4(p, 12), -21);
    e.omega_rad = scaled(i4(p, 16), -23) * pi;
    e.m0_rad = scaled(i4(p, 20), -23) * pi;
    e.omega0_rad = scaled(i4(p, 24), -23) * pi;
    e.omega_dot_rad_per_s = scaled(i4(p, 28), -38) * pi;
    e.af0_s = scaled(i2(p, 32), -20);
    e.af1 = scaled(i2(p, 34), -38);
    return e;
}

// The layout of UBX-MGA-GPS-ALM, its fields the QZSS page's.
std::optional<gnss::KeplerianEphemeris> mga_qzss_almanac(const std::vector<std::uint8_t>& p) {
    auto a = mga_gps_almanac(p);
    if (!a) return std::nullopt;
    auto e = qzss_almanac(a->page);
    if (e) e->week = a->week_8bit;
    return e;
}

} // namespace ubx
