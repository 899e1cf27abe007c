// What SGP4/SDP4 works out once per element set, in small records named for
// the model's stages (Hoots and Roehrich, Spacetrack Report No. 3, 1980;
// Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753). Plain values, so
// that the propagator neither allocates nor changes when asked for a time.
//
// Units throughout: Earth radii (WGS-72), minutes, radians.
#pragma once

namespace orbit {
enum class Sgp4Error;
}

namespace orbit::detail {

// The element set's mean elements at epoch, with the original mean motion
// and semi-major axis recovered from the published (Brouwer-Kozai) mean
// motion.
struct EpochElements {
    double n0 = 0;      // original mean motion n0'', rad/min
    double a0 = 0;      // original semi-major axis a0'', Earth radii
    double e0 = 0;
    double i0 = 0;
    double omega0 = 0;  // argument of perigee
    double node0 = 0;   // right ascension of the ascending node
    double m0 = 0;      // mean anomaly
    double bstar = 0;   // drag term B*, 1/Earth radii
    double cos_i0 = 0;  // theta of the equations
    double sin_i0 = 0;
    double beta0 = 0;   // sqrt(1 - e0^2)
    double gmst0 = 0;   // Greenwich mean sidereal angle at epoch
    double days_since_1900 = 0;  // epoch, days from 1900 January 0.5 (JD 2415020.0)
};

// The atmospheric drag of the power-law density model: the coefficients
// C1..C5 and D2..D4 of the secular decay of a, e and the mean longitude.
struct DragCoefficients {
    double s = 0;       // density function parameter s, Earth radii from the centre
    double xi = 0;      // 1 / (a0'' - s)
    double eta = 0;     // a0'' e0 xi
    double c1 = 0;      // includes B*
    double c3 = 0;
    double c4 = 0;
    double c5 = 0;
    double d2 = 0, d3 = 0, d4 = 0;
    // Coefficients of t^2 .. t^5 in the drag's change of the mean longitude.
    double t2 = 0, t3 = 0, t4 = 0, t5 = 0;
    // Drag changes of the argument of perigee and mean anomaly: B* C3 cos w0,
    // and -2/3 (q0 - s)^4 B* xi^4 / (e0 eta).
    double omega_rate = 0;
    double m_coefficient = 0;
    double eta_cos_m0_cubed = 0;  // (1 + eta cos M0)^3
    double sin_m0 = 0;
    // Perigee below 220 km, or a deep-space orbit: only the C1 and C4 terms.
    bool simplified = false;
};

// Secular rates of the mean anomaly, argument of perigee and node from the
// Earth's J2 and J4, and the node's drag term (a factor of t^2).
struct SecularRates {
    double m_dot = 0;
    double omega_dot = 0;
    double node_dot = 0;
    double node_drag = 0;
};

// The periodic perturbations by one third body (the Sun or the Moon) as
// sums over f2 = sin^2 f / 2 - 1/4, f3 = -sin f cos f / 2 and sin f of the
// body's true anomaly f: one coefficient per element.
struct ThirdBodyPeriodics {
    double e2 = 0, e3 = 0;
    double i2 = 0, i3 = 0;
    double l2 = 0, l3 = 0, l4 = 0;
    double gh2 = 0, gh3 = 0, gh4 = 0;
    double h2 = 0, h3 = 0;
    double mean_anomaly0 = 0;  // the body's mean anomaly at epoch
    double mean_motion = 0;    // rad/min
    double eccentricity = 0;
};

// Secular rates of the mean elements from the Sun and the Moon together.
struct LunarSolarRates {
    double e_dot = 0, i_dot = 0, m_dot = 0, omega_dot = 0, node_dot = 0;
};

struct LunarSolarTerms {
    ThirdBodyPeriodics sun, moon;
    LunarSolarRates rates;
};

// Resonance of the mean motion with the Earth's tesseral harmonics:
// geosynchronous (one revolution a day) or half-day orbits of high
// eccentricity (Molniya). The mean longitude and mean motion are
// integrated numerically from the epoch.
enum class ResonanceKind { none, one_day, half_day };

struct Resonance {
    ResonanceKind kind = ResonanceKind::none;
    double lambda0 = 0;      // resonance angle at epoch
    double lambda_dot0 = 0;  // its secular rate less the mean motion
    // One-day resonance: the strengths of the harmonics (2,2), (3,1), (3,3).
    double strength22 = 0, strength31 = 0, strength33 = 0;
    // Half-day resonance: the terms D_lmpq of the tesseral harmonics.
    double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0;
    double d4422 = 0, d5220 = 0, d5232 = 0, d5421 = 0, d5433 = 0;
};

struct Sgp4State {
    // Mean elements the model cannot take: every time gives this error.
    Sgp4Error element_error{};
    // The model's own error at the epoch (none when it starts well).
    Sgp4Error epoch_error{};
    EpochElements epoch;
    DragCoefficients drag;
    SecularRates rates;
    bool deep_space = false;  // period of 225 minutes or more
    LunarSolarTerms lunar_solar;
    Resonance resonance;
};

} // namespace orbit::detail
