#include "ubx/qzss_almanac.h"

#include <cmath>

namespace ubx {
namespace {

// The references of the almanac's eccentricity and inclination by the
// orbit of the SV ID (IS-QZSS-PNT, section 4.1.2, the almanac parameters):
// SV ID 1-6 quasi-zenith orbits, e from 0.06 and i from 0.25 semicircles;
// SV ID 7-9 geostationary, both from 0.
constexpr int last_quasi_zenith_sv_id = 6;
constexpr int last_sv_id = 9;
constexpr double quasi_zenith_eccentricity = 0.06;
constexpr double quasi_zenith_inclination_semicircles = 0.25;

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

} // namespace

int lnav_data_id(const LnavWords& words) { return static_cast<int>((words[2] >> 22) & 3); }

std::optional<gnss::KeplerianEphemeris> qzss_almanac(const LnavAlmanacPage& p) {
    if (p.prn < 1 || p.prn > last_sv_id || p.sqrt_a == 0) return std::nullopt;
    bool quasi_zenith = p.prn <= last_quasi_zenith_sv_id;
    gnss::KeplerianEphemeris e;
    e.system = 'J';
    e.prn = p.prn;
    e.message = "LNAV";
    e.almanac = true;
    e.health = p.health;
    e.toe_s = e.toc_s = scaled(p.toa, 12);
    // The eccentricity above its reference, unsigned as GPS's: a
    // quasi-zenith orbit's from 0.06 to 0.091, around its nominal 0.075.
    e.eccentricity = (quasi_zenith ? quasi_zenith_eccentricity : 0) + scaled(p.eccentricity, -21);
    e.i0_rad = ((quasi_zenith ? quasi_zenith_inclination_semicircles : 0) + scaled(p.delta_i, -19)) * gps_pi;
    e.omega_dot_rad_per_s = scaled(p.omega_dot, -38) * gps_pi;
    e.sqrt_a_m = scaled(p.sqrt_a, -11);
    e.omega0_rad = scaled(p.omega0, -23) * gps_pi;
    e.omega_rad = scaled(p.omega, -23) * gps_pi;
    e.m0_rad = scaled(p.m0, -23) * gps_pi;
    e.af0_s = scaled(p.af0, -20);
    e.af1 = scaled(p.af1, -38);
    return e;
}

} // namespace ubx
