// The Sun's and Moon's perturbations of a deep-space orbit: each body on a
// fixed mean orbit, its disturbing function expanded to the satellite's
// elements, giving secular rates and periodic terms in the body's true
// anomaly (Hujsak's lunar-solar theory as in Spacetrack Report No. 3, 1980,
// SDP4 "DSCOM", "DPSEC" and "DPPER").
#include "orbit/deep_space.h"
#include "orbit/wgs72.h"

#include <cmath>

namespace orbit::detail {
namespace {

// The Sun's mean orbit: eccentricity, mean motion (rad/min), the strength
// n'^2 / n of its pull in the model's units, the obliquity of the ecliptic
// (23.44 degrees) and the argument of perigee (281.22 degrees).
constexpr double sun_eccentricity = 0.01675;
constexpr double sun_mean_motion = 1.19459e-5;
constexpr double sun_strength = 2.9864797e-6;
constexpr double sin_obliquity = 0.39785416;
constexpr double cos_obliquity = 0.91744867;
constexpr double cos_sun_perigee = 0.1945905;
constexpr double sin_sun_perigee = -0.98088458;

// The Moon's mean orbit: eccentricity, mean motion (rad/min) and strength
// (its mass ratio with the mean distance).
constexpr double moon_eccentricity = 0.05490;
constexpr double moon_mean_motion = 1.5835218e-4;
constexpr double moon_strength = 4.7968065e-7;

// Below 3 degrees from the equator (either way) the node's rate from a
// third body is dropped: it is divided by sin i.
constexpr double near_equatorial_rad = 5.2359877e-2;

// A third body's orbit plane as the satellite sees it: the body's argument
// of perigee g, its inclination to the equator, and the node h of the
// body's orbit counted from the satellite's node.
struct BodyPlane {
    double cos_g, sin_g;
    double cos_i, sin_i;
    double cos_h, sin_h;
};

// The satellite's orbit at epoch, as the third-body terms use it.
struct SatelliteOrbit {
    double sin_i, cos_i;
    double sin_omega, cos_omega;
    double e, e_sq, beta_sq, beta;
    double n;
};

// The disturbing function of one body expanded in the satellite's elements:
// the direction cosines a1..a10 and X1..X8 between the two orbit planes, the
// Z terms of the expansion and the S factors that scale them.
struct Coupling {
    double s1, s2, s3, s4, s5, s6, s7;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

Coupling coupling(const BodyPlane& b, const SatelliteOrbit& sat, double strength) {
    const double a1 = b.cos_g * b.cos_h + b.sin_g * b.cos_i * b.sin_h;
    const double a3 = -b.sin_g * b.cos_h + b.cos_g * b.cos_i * b.sin_h;
    const double a7 = -b.cos_g * b.sin_h + b.sin_g * b.cos_i * b.cos_h;
    const double a8 = b.sin_g * b.sin_i;
    const double a9 = b.sin_g * b.sin_h + b.cos_g * b.cos_i * b.cos_h;
    const double a10 = b.cos_g * b.sin_i;
    const double a2 = sat.cos_i * a7 + sat.sin_i * a8;
    const double a4 = sat.cos_i * a9 + sat.sin_i * a10;
    const double a5 = -sat.sin_i * a7 + sat.cos_i * a8;
    const double a6 = -sat.sin_i * a9 + sat.cos_i * a10;

    const double x1 = a1 * sat.cos_omega + a2 * sat.sin_omega;
    const double x2 = a3 * sat.cos_omega + a4 * sat.sin_omega;
    const double x3 = -a1 * sat.sin_omega + a2 * sat.cos_omega;
    const double x4 = -a3 * sat.sin_omega + a4 * sat.cos_omega;
    const double x5 = a5 * sat.sin_omega;
    const double x6 = a6 * sat.sin_omega;
    const double x7 = a5 * sat.cos_omega;
    const double x8 = a6 * sat.cos_omega;

    Coupling c;
    const double e_sq = sat.e_sq;
    c.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    c.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    c.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    c.z1 = 3.0 * (a1 * a1 + a2 * a2) + c.z31 * e_sq;
    c.z2 = 6.0 * (a1 * a3 + a2 * a4) + c.z32 * e_sq;
    c.z3 = 3.0 * (a3 * a3 + a4 * a4) + c.z33 * e_sq;
    c.z11 = -6.0 * a1 * a5 + e_sq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    c.z12 = -6.0 * (a1 * a6 + a3 * a5) + e_sq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    c.z13 = -6.0 * a3 * a6 + e_sq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    c.z21 = 6.0 * a2 * a5 + e_sq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    c.z22 = 6.0 * (a4 * a5 + a2 * a6) + e_sq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    c.z23 = 6.0 * a4 * a6 + e_sq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    c.z1 = c.z1 + c.z1 + sat.beta_sq * c.z31;
    c.z2 = c.z2 + c.z2 + sat.beta_sq * c.z32;
    c.z3 = c.z3 + c.z3 + sat.beta_sq * c.z33;

    c.s3 = strength * (1.0 / sat.n);
    c.s2 = -0.5 * c.s3 / sat.beta;
    c.s4 = c.s3 * sat.beta;
    c.s1 = -15.0 * sat.e * c.s4;
    c.s5 = x1 * x3 + x2 * x4;
    c.s6 = x2 * x3 + x1 * x4;
    c.s7 = x2 * x4 - x1 * x3;
    return c;
}

// The periodic terms' coefficients of one body (the report's e2..h3 and
// their lunar counterparts), with the body's mean anomaly at epoch.
ThirdBodyPeriodics periodic_coefficients(const Coupling& c, const SatelliteOrbit& sat, double eccentricity,
                                         double mean_motion, double mean_anomaly0) {
    ThirdBodyPeriodics p;
    p.e2 = 2.0 * c.s1 * c.s6;
    p.e3 = 2.0 * c.s1 * c.s7;
    p.i2 = 2.0 * c.s2 * c.z12;
    p.i3 = 2.0 * c.s2 * (c.z13 - c.z11);
    p.l2 = -2.0 * c.s3 * c.z2;
    p.l3 = -2.0 * c.s3 * (c.z3 - c.z1);
    p.l4 = -2.0 * c.s3 * (-21.0 - 9.0 * sat.e_sq) * eccentricity;
    p.gh2 = 2.0 * c.s4 * c.z32;
    p.gh3 = 2.0 * c.s4 * (c.z33 - c.z31);
    p.gh4 = -18.0 * c.s4 * eccentricity;
    p.h2 = -2.0 * c.s2 * c.z22;
    p.h3 = -2.0 * c.s2 * (c.z23 - c.z21);
    p.mean_anomaly0 = mean_anomaly0;
    p.mean_motion = mean_motion;
    p.eccentricity = eccentricity;
    return p;
}

// One body's secular rates of e, i, M, and of the perigee and node before
// the node's part is divided by sin i (dropped near the equator).
struct BodyRates {
    double e, i, m, gh, h;
};

BodyRates body_rates(const Coupling& c, const SatelliteOrbit& sat, double inclination, double mean_motion) {
    BodyRates r;
    r.e = c.s1 * mean_motion * c.s5;
    r.i = c.s2 * mean_motion * (c.z11 + c.z13);
    r.m = -mean_motion * c.s3 * (c.z1 + c.z3 - 14.0 - 6.0 * sat.e_sq);
    r.gh = c.s4 * mean_motion * (c.z31 + c.z33 - 6.0);
    r.h = -mean_motion * c.s2 * (c.z21 + c.z23);
    if (inclination < near_equatorial_rad || inclination > wgs72::pi - near_equatorial_rad)
        r.h = 0.0;
    return r;
}

// The Sun's and Moon's secular rates together; the node's part divided by
// sin i, the perigee's less cos i times the node's.
LunarSolarRates combined_rates(const BodyRates& sun, const BodyRates& moon, const SatelliteOrbit& sat) {
    LunarSolarRates rates;
    double sun_h = sun.h;
    if (sat.sin_i != 0.0)
        sun_h = sun_h / sat.sin_i;
    rates.e_dot = sun.e + moon.e;
    rates.i_dot = sun.i + moon.i;
    rates.m_dot = sun.m + moon.m;
    rates.omega_dot = sun.gh - sat.cos_i * sun_h + moon.gh;
    rates.node_dot = sun_h;
    if (sat.sin_i != 0.0) {
        rates.omega_dot = rates.omega_dot - sat.cos_i / sat.sin_i * moon.h;
        rates.node_dot = rates.node_dot + moon.h / sat.sin_i;
    }
    return rates;
}

// The Moon's orbit plane at a date: its node regresses along the ecliptic
// in 18.6 years, which tilts the plane against the equator between 18 and 29
// degrees; g is its perigee counted in that plane.
struct MoonOrbit {
    BodyPlane plane;
    double mean_anomaly0;
};

MoonOrbit moon_orbit(double days_since_1900, double sin_node0, double cos_node0) {
    const double node_on_ecliptic = std::fmod(4.5236020 - 9.2422029e-4 * days_since_1900, wgs72::two_pi);
    const double sin_n = std::sin(node_on_ecliptic);
    const double cos_n = std::cos(node_on_ecliptic);
    const double cos_i = 0.91375164 - 0.03568096 * cos_n;
    const double sin_i = std::sqrt(1.0 - cos_i * cos_i);
    const double sin_h = 0.089683511 * sin_n / sin_i;
    const double cos_h = std::sqrt(1.0 - sin_h * sin_h);
    const double perigee_longitude = 5.8351514 + 0.0019443680 * days_since_1900;
    const double node_to_equator =
        std::atan2(0.39785416 * sin_n / sin_i, cos_h * cos_n + 0.91744867 * sin_h * sin_n);
    const double g = perigee_longitude + node_to_equator - node_on_ecliptic;

    MoonOrbit moon;
    moon.plane.cos_g = std::cos(g);
    moon.plane.sin_g = std::sin(g);
    moon.plane.cos_i = cos_i;
    moon.plane.sin_i = sin_i;
    moon.plane.cos_h = cos_h * cos_node0 + sin_h * sin_node0;
    moon.plane.sin_h = sin_node0 * cos_h - cos_node0 * sin_h;
    moon.mean_anomaly0 = std::fmod(4.7199672 + 0.22997150 * days_since_1900 - perigee_longitude, wgs72::two_pi);
    return moon;
}

// One body's periodic terms at t: its mean anomaly, the true anomaly to
// first order in its eccentricity, and the sums in f2, f3 and sin f.
struct PeriodicTerms {
    double e, i, l, gh, h;
};

PeriodicTerms periodic_terms(const ThirdBodyPeriodics& p, double t) {
    const double m = p.mean_anomaly0 + p.mean_motion * t;
    const double f = m + 2.0 * p.eccentricity * std::sin(m);
    const double sin_f = std::sin(f);
    const double f2 = 0.5 * sin_f * sin_f - 0.25;
    const double f3 = -0.5 * sin_f * std::cos(f);
    return {p.e2 * f2 + p.e3 * f3, p.i2 * f2 + p.i3 * f3, p.l2 * f2 + p.l3 * f3 + p.l4 * sin_f,
            p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sin_f, p.h2 * f2 + p.h3 * f3};
}

// Adds the periodic changes of node and perigee through the components of
// the orbit normal (sin i sin node, sin i cos node), which stay regular at
// small inclinations (Lyddane's form), keeping the node continuous with its
// mean value.
void add_near_equatorial(const PeriodicTerms& d, double sin_i, double cos_i, MeanElements& mean) {
    const double sin_node = std::sin(mean.node);
    const double cos_node = std::cos(mean.node);
    const double normal_x = sin_i * sin_node + (d.h * cos_node + d.i * cos_i * sin_node);
    const double normal_y = sin_i * cos_node + (-d.h * sin_node + d.i * cos_i * cos_node);
    const double node = std::fmod(mean.node, wgs72::two_pi);
    const double longitude = mean.m + mean.omega + cos_i * node + (d.l + d.gh - d.i * node * sin_i);
    double new_node = std::atan2(normal_x, normal_y);
    if (std::fabs(node - new_node) > wgs72::pi)
        new_node += new_node < node ? wgs72::two_pi : -wgs72::two_pi;
    mean.node = new_node;
    mean.m += d.l;
    mean.omega = longitude - mean.m - cos_i * new_node;
}

} // namespace

// The once-per-set lunar-solar terms: both bodies' couplings with the orbit
// at epoch, their periodic coefficients and secular rates.
LunarSolarTerms lunar_solar_terms(const EpochElements& epoch) {
    SatelliteOrbit sat;
    sat.sin_i = epoch.sin_i0;
    sat.cos_i = epoch.cos_i0;
    sat.sin_omega = std::sin(epoch.omega0);
    sat.cos_omega = std::cos(epoch.omega0);
    sat.e = epoch.e0;
    sat.e_sq = epoch.e0 * epoch.e0;
    sat.beta_sq = 1.0 - sat.e_sq;
    sat.beta = std::sqrt(sat.beta_sq);
    sat.n = epoch.n0;

    const double sin_node0 = std::sin(epoch.node0);
    const double cos_node0 = std::cos(epoch.node0);
    const BodyPlane sun_plane{cos_sun_perigee, sin_sun_perigee, cos_obliquity, sin_obliquity, cos_node0, sin_node0};
    const MoonOrbit moon = moon_orbit(epoch.days_since_1900, sin_node0, cos_node0);
    const Coupling sun_coupling = coupling(sun_plane, sat, sun_strength);
    const Coupling moon_coupling = coupling(moon.plane, sat, moon_strength);

    LunarSolarTerms terms;
    const double sun_mean_anomaly0 = std::fmod(6.2565837 + 0.017201977 * epoch.days_since_1900, wgs72::two_pi);
    terms.sun = periodic_coefficients(sun_coupling, sat, sun_eccentricity, sun_mean_motion, sun_mean_anomaly0);
    terms.moon = periodic_coefficients(moon_coupling, sat, moon_eccentricity, moon_mean_motion, moon.mean_anomaly0);
    terms.rates = combined_rates(body_rates(sun_coupling, sat, epoch.i0, sun_mean_motion),
                                 body_rates(moon_coupling, sat, epoch.i0, moon_mean_motion), sat);
    return terms;
}

// The secular lunar-solar drift of the mean elements, linear in t.
void apply_lunar_solar_secular(const LunarSolarRates& rates, double t, MeanElements& mean) {
    mean.e += rates.e_dot * t;
    mean.i += rates.i_dot * t;
    mean.omega += rates.omega_dot * t;
    mean.node += rates.node_dot * t;
    mean.m += rates.m_dot * t;
}

// The periodic lunar-solar terms at t. At inclinations of 0.2 rad (11.46
// degrees) or more the node and perigee take them directly (the node's
// divided by sin i); below, through Lyddane's regular form.
void apply_lunar_solar_periodics(const LunarSolarTerms& terms, double t, MeanElements& mean) {
    const PeriodicTerms sun = periodic_terms(terms.sun, t);
    const PeriodicTerms moon = periodic_terms(terms.moon, t);
    const PeriodicTerms d{sun.e + moon.e, sun.i + moon.i, sun.l + moon.l, sun.gh + moon.gh, sun.h + moon.h};

    mean.i += d.i;
    mean.e += d.e;
    const double sin_i = std::sin(mean.i);
    const double cos_i = std::cos(mean.i);
    if (mean.i >= 0.2) {
        const double node_change = d.h / sin_i;
        mean.omega += d.gh - cos_i * node_change;
        mean.node += node_change;
        mean.m += d.l;
    } else {
        add_near_equatorial(d, sin_i, cos_i, mean);
    }
}

} // namespace orbit::detail
