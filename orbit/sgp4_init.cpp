// Initialisation of SGP4: the original mean motion, the drag coefficients
// and the secular rates, worked out once per element set (Hoots and
// Roehrich, Spacetrack Report No. 3, 1980, the SGP4 equations; with the corrections
// of Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753).
#include "orbit/frames.h"
#include "orbit/sgp4_stages.h"
#include "orbit/wgs72.h"

#include <cmath>

namespace orbit::detail {
namespace {

constexpr double deg = wgs72::pi / 180.0;
constexpr double minutes_per_day = 1440.0;

// The density function's reference altitudes (Spacetrack Report No. 3):
// s0 = 78 km above the surface, q0 = 120 km.
constexpr double s0_km = 78.0;
constexpr double q0_km = 120.0;

double fourth_power(double x) {
    const double x_sq = x * x;
    return x_sq * x_sq;
}

} // namespace

// Published elements carry the Brouwer-Kozai mean motion. Undo the J2
// secular part folded into it (report eqs. for a1, delta1, a0, delta0) to get
// the original mean motion n0'' and from it the semi-major axis a0'' by
// Kepler's third law in the model's units.
EpochElements recover_epoch_elements(const tle::ElementSet& elements) {
    EpochElements epoch;
    epoch.e0 = elements.eccentricity;
    epoch.i0 = elements.inclination_deg * deg;
    epoch.omega0 = elements.argument_of_perigee_deg * deg;
    epoch.node0 = elements.right_ascension_deg * deg;
    epoch.m0 = elements.mean_anomaly_deg * deg;
    epoch.bstar = elements.bstar_per_earth_radius;
    epoch.cos_i0 = std::cos(epoch.i0);
    epoch.sin_i0 = std::sin(epoch.i0);

    const double n_kozai = elements.mean_motion_rev_per_day / (minutes_per_day / wgs72::two_pi);
    const double beta0_sq = 1.0 - epoch.e0 * epoch.e0;
    epoch.beta0 = std::sqrt(beta0_sq);
    const double theta_sq = epoch.cos_i0 * epoch.cos_i0;

    const double a1 = std::pow(wgs72::xke / n_kozai, 2.0 / 3.0);
    const double j2_term = 0.75 * wgs72::j2 * (3.0 * theta_sq - 1.0) / (epoch.beta0 * beta0_sq);
    const double delta1 = j2_term / (a1 * a1);
    const double a0 = a1 * (1.0 - delta1 * delta1 - delta1 * (1.0 / 3.0 + 134.0 * delta1 * delta1 / 81.0));
    const double delta0 = j2_term / (a0 * a0);
    epoch.n0 = n_kozai / (1.0 + delta0);
    epoch.a0 = std::pow(wgs72::xke / epoch.n0, 2.0 / 3.0);

    const double julian_date = tle::epoch_julian_date(elements);
    epoch.gmst0 = gmst_rad(julian_date);
    epoch.days_since_1900 = julian_date - 2415020.0;
    return epoch;
}

// Orbits of 225 minutes or more feel the Sun and the Moon: SDP4.
bool is_deep_space(const EpochElements& epoch) {
    return wgs72::two_pi / epoch.n0 >= 225.0;
}

// The power-law atmosphere rho ~ ((q0 - s) / (r - s))^4 gives the decay
// coefficients C1..C5 (report eqs. for xi, eta, C1 .. C5). For perigees below
// 156 km the parameter s moves down with the perigee (s = perigee - 78 km,
// at least 20 km). Perigees under 220 km, and deep-space orbits, keep only
// C1 and C4; the others add the D2..D4 terms of higher order in t.
DragCoefficients drag_coefficients(const EpochElements& epoch, bool deep_space) {
    const double r_e = wgs72::earth_radius_km;
    DragCoefficients drag;
    const double perigee_radius = epoch.a0 * (1.0 - epoch.e0);
    drag.simplified = deep_space || perigee_radius < 220.0 / r_e + 1.0;

    const double perigee_km = (perigee_radius - 1.0) * r_e;
    double s_km = s0_km;
    if (perigee_km < 156.0)
        s_km = perigee_km < 98.0 ? 20.0 : perigee_km - s0_km;
    const double q0_minus_s_4 = fourth_power((q0_km - s_km) / r_e);
    drag.s = s_km / r_e + 1.0;

    const double e0 = epoch.e0;
    const double a0 = epoch.a0;
    const double n0 = epoch.n0;
    const double beta0_sq = epoch.beta0 * epoch.beta0;
    const double theta = epoch.cos_i0;
    const double three_theta_sq_less_1 = 3.0 * theta * theta - 1.0;
    drag.xi = 1.0 / (a0 - drag.s);
    drag.eta = a0 * e0 * drag.xi;
    const double xi = drag.xi;
    const double eta = drag.eta;
    const double eta_sq = eta * eta;
    const double e_eta = e0 * eta;
    const double one_less_eta_sq = std::fabs(1.0 - eta_sq);
    const double q_xi_4 = q0_minus_s_4 * fourth_power(xi);
    const double q_xi_4_eta = q_xi_4 / std::pow(one_less_eta_sq, 3.5);

    const double c2 = q_xi_4_eta * n0 *
                      (a0 * (1.0 + 1.5 * eta_sq + e_eta * (4.0 + eta_sq)) +
                       0.375 * wgs72::j2 * xi / one_less_eta_sq * three_theta_sq_less_1 *
                           (8.0 + 3.0 * eta_sq * (8.0 + eta_sq)));
    drag.c1 = epoch.bstar * c2;
    if (e0 > 1.0e-4)
        drag.c3 = -2.0 * q_xi_4 * xi * wgs72::j3_over_j2 * n0 * epoch.sin_i0 / e0;
    drag.c4 = 2.0 * n0 * q_xi_4_eta * a0 * beta0_sq *
              (eta * (2.0 + 0.5 * eta_sq) + e0 * (0.5 + 2.0 * eta_sq) -
               wgs72::j2 * xi / (a0 * one_less_eta_sq) *
                   (-3.0 * three_theta_sq_less_1 * (1.0 - 2.0 * e_eta + eta_sq * (1.5 - 0.5 * e_eta)) +
                    0.75 * (1.0 - theta * theta) * (2.0 * eta_sq - e_eta * (1.0 + eta_sq)) *
                        std::cos(2.0 * epoch.omega0)));
    drag.c5 = 2.0 * q_xi_4_eta * a0 * beta0_sq * (1.0 + 2.75 * (eta_sq + e_eta) + e_eta * eta_sq);

    drag.omega_rate = epoch.bstar * drag.c3 * std::cos(epoch.omega0);
    if (e0 > 1.0e-4)
        drag.m_coefficient = -2.0 / 3.0 * q_xi_4 * epoch.bstar / e_eta;
    const double eta_cos_m0 = 1.0 + eta * std::cos(epoch.m0);
    drag.eta_cos_m0_cubed = eta_cos_m0 * eta_cos_m0 * eta_cos_m0;
    drag.sin_m0 = std::sin(epoch.m0);

    drag.t2 = 1.5 * drag.c1;
    if (!drag.simplified) {
        const double c1 = drag.c1;
        const double c1_sq = c1 * c1;
        drag.d2 = 4.0 * a0 * xi * c1_sq;
        const double d3_over_17a_s = drag.d2 * xi * c1 / 3.0;
        drag.d3 = (17.0 * a0 + drag.s) * d3_over_17a_s;
        drag.d4 = 0.5 * d3_over_17a_s * a0 * xi * (221.0 * a0 + 31.0 * drag.s) * c1;
        drag.t3 = drag.d2 + 2.0 * c1_sq;
        drag.t4 = 0.25 * (3.0 * drag.d3 + c1 * (12.0 * drag.d2 + 10.0 * c1_sq));
        drag.t5 = 0.2 * (3.0 * drag.d4 + 12.0 * c1 * drag.d3 + 6.0 * drag.d2 * drag.d2 +
                         15.0 * c1_sq * (2.0 * drag.d2 + c1_sq));
    }
    return drag;
}

// The secular rates of M, w and the node from J2 (first and second order)
// and J4 (report eqs. for Mdot, wdot, Omegadot), and the node's drag term
// -21/2 n0'' k2 theta C1 / (a0''^2 beta0^2) of t^2.
SecularRates secular_rates(const EpochElements& epoch, const DragCoefficients& drag) {
    const double theta = epoch.cos_i0;
    const double theta_sq = theta * theta;
    const double theta_4 = theta_sq * theta_sq;
    const double p0 = epoch.a0 * epoch.beta0 * epoch.beta0;
    const double p0_inv_sq = 1.0 / (p0 * p0);
    const double j2_rate = 1.5 * wgs72::j2 * p0_inv_sq * epoch.n0;
    const double j2_sq_rate = 0.5 * j2_rate * wgs72::j2 * p0_inv_sq;
    const double j4_rate = -0.46875 * wgs72::j4 * p0_inv_sq * p0_inv_sq * epoch.n0;

    SecularRates rates;
    rates.m_dot = epoch.n0 + 0.5 * j2_rate * epoch.beta0 * (3.0 * theta_sq - 1.0) +
                  0.0625 * j2_sq_rate * epoch.beta0 * (13.0 - 78.0 * theta_sq + 137.0 * theta_4);
    rates.omega_dot = -0.5 * j2_rate * (1.0 - 5.0 * theta_sq) +
                      0.0625 * j2_sq_rate * (7.0 - 114.0 * theta_sq + 395.0 * theta_4) +
                      j4_rate * (3.0 - 36.0 * theta_sq + 49.0 * theta_4);
    const double node_j2 = -j2_rate * theta;
    rates.node_dot = node_j2 + (0.5 * j2_sq_rate * (4.0 - 19.0 * theta_sq) + 2.0 * j4_rate * (3.0 - 7.0 * theta_sq)) *
                                   theta;
    rates.node_drag = 3.5 * epoch.beta0 * epoch.beta0 * node_j2 * drag.c1;
    return rates;
}

} // namespace orbit::detail
