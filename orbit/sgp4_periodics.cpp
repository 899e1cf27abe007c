// From mean elements to a TEME state: the long-period periodics of J3,
// Kepler's equation, the short-period periodics of J2, and the position and
// velocity vectors (Hoots and Roehrich, Spacetrack Report No. 3, 1980, SGP4
// sections "add the long-period periodic terms" to "unit orientation
// vectors").
#include "orbit/sgp4_stages.h"
#include "orbit/wgs72.h"

#include <cmath>

namespace orbit::detail {
namespace {

// The orbit in the Lyddane variables a_xN = e cos w, a_yN = e sin w (plus
// J3's long-period term) and the mean longitude L less the node, which stay
// regular at e = 0.
struct LongPeriod {
    double axn = 0;
    double ayn = 0;
    double u = 0;  // L - Omega, in [0, 2 pi)
};

// Kepler's equation solved for E + w, with its sine and cosine.
struct EccentricLongitude {
    double sin = 0;
    double cos = 0;
};

// The odd zonal J3 gives long-period terms in a_yN and L:
//   a_yNL = A30 sin i / (4 k2 a beta^2),
//   L_L   = A30 sin i / (8 k2 a beta^2) e cos w (3 + 5 cos i) / (1 + cos i),
// with A30 / k2 = -2 J3 / J2 (Earth radii). The factor 1 / (1 + cos i) is
// held finite near i = 180 degrees.
LongPeriod long_period_periodics(const MeanElements& mean, double sin_i, double cos_i) {
    const double one_plus_cos_i = std::fabs(cos_i + 1.0) > 1.5e-12 ? 1.0 + cos_i : 1.5e-12;
    const double l_coefficient = -0.25 * wgs72::j3_over_j2 * sin_i * (3.0 + 5.0 * cos_i) / one_plus_cos_i;
    const double ayn_coefficient = -0.5 * wgs72::j3_over_j2 * sin_i;

    LongPeriod orbit;
    const double inverse_p = 1.0 / (mean.a * (1.0 - mean.e * mean.e));
    orbit.axn = mean.e * std::cos(mean.omega);
    orbit.ayn = mean.e * std::sin(mean.omega) + inverse_p * ayn_coefficient;
    const double longitude = mean.m + mean.omega + mean.node + inverse_p * l_coefficient * orbit.axn;
    orbit.u = std::fmod(longitude - mean.node, wgs72::two_pi);
    return orbit;
}

// Kepler's equation in the Lyddane variables, U = E' - a_yN cos E' + a_xN
// sin E' for E' = E + w, by Newton's method from E' = U, each step held to
// 0.95 rad, to 1e-12 or ten steps.
EccentricLongitude solve_kepler(const LongPeriod& orbit) {
    double e_prime = orbit.u;
    EccentricLongitude solution;
    double step = 9999.9;
    for (int k = 0; k < 10 && std::fabs(step) >= 1.0e-12; ++k) {
        solution.sin = std::sin(e_prime);
        solution.cos = std::cos(e_prime);
        step = (orbit.u - orbit.ayn * solution.cos + orbit.axn * solution.sin - e_prime) /
               (1.0 - solution.cos * orbit.axn - solution.sin * orbit.ayn);
        if (std::fabs(step) >= 0.95)
            step = step > 0 ? 0.95 : -0.95;
        e_prime += step;
    }
    return solution;
}

} // namespace

// The osculating orbit: radius, argument of latitude and their rates from
// the solved Kepler equation (report eqs. for r, rdot, r fdot, u), then J2's
// short-period terms in r, u, node, i and the two rates.
Sgp4Error osculating_orbit(const MeanElements& mean, Osculating& osculating) {
    const double cos_i = std::cos(mean.i);
    const double sin_i = std::sin(mean.i);
    const LongPeriod orbit = long_period_periodics(mean, sin_i, cos_i);
    const EccentricLongitude kepler = solve_kepler(orbit);

    const double e_cos_e = orbit.axn * kepler.cos + orbit.ayn * kepler.sin;
    const double e_sin_e = orbit.axn * kepler.sin - orbit.ayn * kepler.cos;
    const double e_l_sq = orbit.axn * orbit.axn + orbit.ayn * orbit.ayn;
    const double p_l = mean.a * (1.0 - e_l_sq);
    if (p_l < 0.0)
        return Sgp4Error::semi_latus_rectum_negative;

    const double r = mean.a * (1.0 - e_cos_e);
    const double r_dot = std::sqrt(mean.a) * e_sin_e / r;
    const double r_f_dot = std::sqrt(p_l) / r;
    const double beta_l = std::sqrt(1.0 - e_l_sq);
    const double e_sin_e_term = e_sin_e / (1.0 + beta_l);
    const double sin_u = mean.a / r * (kepler.sin - orbit.ayn - orbit.axn * e_sin_e_term);
    const double cos_u = mean.a / r * (kepler.cos - orbit.axn + orbit.ayn * e_sin_e_term);
    const double u = std::atan2(sin_u, cos_u);
    const double sin_2u = (cos_u + cos_u) * sin_u;
    const double cos_2u = 1.0 - 2.0 * sin_u * sin_u;

    // Short-period terms of J2 = 2 k2: factors k2 / p_L and k2 / p_L^2.
    const double theta_sq = cos_i * cos_i;
    const double k2_over_p = 0.5 * wgs72::j2 / p_l;
    const double k2_over_p_sq = k2_over_p / p_l;
    const double three_theta_sq_less_1 = 3.0 * theta_sq - 1.0;
    const double one_less_theta_sq = 1.0 - theta_sq;

    osculating.r = r * (1.0 - 1.5 * k2_over_p_sq * beta_l * three_theta_sq_less_1) +
                   0.5 * k2_over_p * one_less_theta_sq * cos_2u;
    osculating.u = u - 0.25 * k2_over_p_sq * (7.0 * theta_sq - 1.0) * sin_2u;
    osculating.node = mean.node + 1.5 * k2_over_p_sq * cos_i * sin_2u;
    osculating.i = mean.i + 1.5 * k2_over_p_sq * cos_i * sin_i * cos_2u;
    osculating.r_dot = r_dot - mean.n * k2_over_p * one_less_theta_sq * sin_2u / wgs72::xke;
    osculating.r_f_dot =
        r_f_dot + mean.n * k2_over_p * (one_less_theta_sq * cos_2u + 1.5 * three_theta_sq_less_1) / wgs72::xke;
    return Sgp4Error::none;
}

// The state along the unit vectors of the osculating orbit: U towards the
// satellite and V along the track in its plane,
//   r = r U,  v = rdot U + r fdot V,
// in km and km/s.
TemeState position_and_velocity(const Osculating& osculating) {
    const double sin_u = std::sin(osculating.u);
    const double cos_u = std::cos(osculating.u);
    const double sin_node = std::sin(osculating.node);
    const double cos_node = std::cos(osculating.node);
    const double sin_i = std::sin(osculating.i);
    const double cos_i = std::cos(osculating.i);
    // M = (-sin node cos i, cos node cos i, sin i), N = (cos node, sin node, 0).
    const double mx = -sin_node * cos_i;
    const double my = cos_node * cos_i;
    const double unit_u[3] = {mx * sin_u + cos_node * cos_u, my * sin_u + sin_node * cos_u, sin_i * sin_u};
    const double unit_v[3] = {mx * cos_u - cos_node * sin_u, my * cos_u - sin_node * sin_u, sin_i * cos_u};

    TemeState state;
    for (int k = 0; k < 3; ++k) {
        state.position_km[k] = osculating.r * unit_u[k] * wgs72::earth_radius_km;
        state.velocity_km_per_s[k] =
            (osculating.r_dot * unit_u[k] + osculating.r_f_dot * unit_v[k]) * wgs72::km_per_s_per_er_per_min;
    }
    return state;
}

} // namespace orbit::detail
