// Resonance of a deep-space orbit with the Earth's tesseral harmonics
// (Hoots and Roehrich, Spacetrack Report No. 3, 1980, SDP4 "DPINIT" and
// "DPSEC" resonance terms): a geosynchronous orbit (period near one day)
// feels the harmonics of order 2 and 3 at a fixed longitude; a half-day
// orbit of eccentricity 0.5 or more (Molniya) feels those of degrees 2 to 5.
// The mean motion and the resonance angle lambda are integrated from the
// epoch in 720-minute steps (a second-order Taylor step).
#include "orbit/deep_space.h"
#include "orbit/wgs72.h"

#include <cmath>

namespace orbit::detail {
namespace {

// The Earth's rotation rate, rad/min.
constexpr double earth_rotation = 4.37526908801129966e-3;

// The tesseral harmonics (degree l, order m) as the resonances feel them:
// their strengths and their phases (the longitudes at which they pull),
// for the one-day orbit (lm = 22, 31, 33) and the half-day orbit (lm = 22,
// 32, 44, 52, 54), WGS-72 as the model fixes them.
constexpr double one_day_q22 = 1.7891679e-6;
constexpr double one_day_q31 = 2.1460748e-6;
constexpr double one_day_q33 = 2.2123015e-7;
constexpr double one_day_phase22 = 2.8843198;
constexpr double one_day_phase31 = 0.13130908;
constexpr double one_day_phase33 = 0.37448087;
constexpr double half_day_q22 = 1.7891679e-6;
constexpr double half_day_q32 = 3.7393792e-7;
constexpr double half_day_q44 = 7.3636953e-9;
constexpr double half_day_q52 = 1.1428639e-7;
constexpr double half_day_q54 = 2.1765803e-9;
constexpr double half_day_phase22 = 5.7686396;
constexpr double half_day_phase32 = 0.95240898;
constexpr double half_day_phase44 = 1.8014998;
constexpr double half_day_phase52 = 1.0508330;
constexpr double half_day_phase54 = 4.4108898;

constexpr double step_minutes = 720.0;

// The one-day resonance: the strengths of the harmonics (2,2), (3,1) and
// (3,3), each n^2 / a^(l-1) times its inclination function F_lmp, its
// eccentricity function G_lpq and its Q_lm.
void one_day_terms(const EpochElements& epoch, double inverse_a, Resonance& r) {
    const double e_sq = epoch.e0 * epoch.e0;
    const double cos_i = epoch.cos_i0;
    const double sin_i = epoch.sin_i0;
    const double g200 = 1.0 + e_sq * (-2.5 + 0.8125 * e_sq);
    const double g310 = 1.0 + 2.0 * e_sq;
    const double g300 = 1.0 + e_sq * (-6.0 + 6.60937 * e_sq);
    const double f220 = 0.75 * (1.0 + cos_i) * (1.0 + cos_i);
    const double f311 = 0.9375 * sin_i * sin_i * (1.0 + 3.0 * cos_i) - 0.75 * (1.0 + cos_i);
    const double one_plus_cos_i = 1.0 + cos_i;
    const double f330 = 1.875 * one_plus_cos_i * one_plus_cos_i * one_plus_cos_i;
    const double scale = 3.0 * epoch.n0 * epoch.n0 * inverse_a * inverse_a;
    r.strength22 = 2.0 * scale * f220 * g200 * one_day_q22;
    r.strength33 = 3.0 * scale * f330 * g300 * one_day_q33 * inverse_a;
    r.strength31 = scale * f311 * g310 * one_day_q31 * inverse_a;
}

// The eccentricity functions G_lpq of the half-day resonance, as
// polynomial fits c0 + c1 e + c2 e^2 + c3 e^3 over ranges of e.
struct Cubic {
    double c0, c1, c2, c3;
    double at(double e, double e_sq, double e_cube) const { return c0 + c1 * e + c2 * e_sq + c3 * e_cube; }
};

struct EvenFits {
    Cubic g211, g310, g322, g410, g422, g520;
};
constexpr EvenFits even_fits_to_065{{3.616, -13.2470, 16.2900, 0.0},
                                    {-19.302, 117.3900, -228.4190, 156.5910},
                                    {-18.9068, 109.7927, -214.6334, 146.5816},
                                    {-41.122, 242.6940, -471.0940, 313.9530},
                                    {-146.407, 841.8800, -1629.014, 1083.4350},
                                    {-532.114, 3017.977, -5740.032, 3708.2760}};
constexpr EvenFits even_fits_above_065{{-72.099, 331.819, -508.738, 266.724},
                                       {-346.844, 1582.851, -2415.925, 1246.113},
                                       {-342.585, 1554.908, -2366.899, 1215.972},
                                       {-1052.797, 4758.686, -7193.992, 3651.957},
                                       {-3581.690, 16178.110, -24462.770, 12422.520},
                                       {-5149.66, 29936.92, -54087.36, 31324.56}};
constexpr Cubic g520_065_to_0715{1464.74, -4664.75, 3763.64, 0.0};

struct OddFits {
    Cubic g521, g532, g533;
};
constexpr OddFits odd_fits_below_07{{-822.71072, 4568.6173, -8491.4146, 5337.524},
                                    {-853.66600, 4690.2500, -8624.7700, 5341.4},
                                    {-919.22770, 4988.6100, -9064.7700, 5542.21}};
constexpr OddFits odd_fits_from_07{{-51752.104, 218913.95, -309468.16, 146349.42},
                                   {-40023.880, 170470.89, -242699.48, 115605.82},
                                   {-37995.780, 161616.52, -229838.20, 109377.94}};

struct HalfDayEccentricity {
    double g201, g211, g310, g322, g410, g422, g520, g521, g532, g533;
};

HalfDayEccentricity half_day_eccentricity(double e) {
    const double e_sq = e * e;
    const double e_cube = e * e_sq;
    const EvenFits& even = e <= 0.65 ? even_fits_to_065 : even_fits_above_065;
    const Cubic& g520 = e <= 0.65 || e > 0.715 ? even.g520 : g520_065_to_0715;
    const OddFits& odd = e < 0.7 ? odd_fits_below_07 : odd_fits_from_07;
    HalfDayEccentricity g;
    g.g201 = -0.306 - (e - 0.64) * 0.440;
    g.g211 = even.g211.at(e, e_sq, e_cube);
    g.g310 = even.g310.at(e, e_sq, e_cube);
    g.g322 = even.g322.at(e, e_sq, e_cube);
    g.g410 = even.g410.at(e, e_sq, e_cube);
    g.g422 = even.g422.at(e, e_sq, e_cube);
    g.g520 = g520.at(e, e_sq, e_cube);
    g.g521 = odd.g521.at(e, e_sq, e_cube);
    g.g532 = odd.g532.at(e, e_sq, e_cube);
    g.g533 = odd.g533.at(e, e_sq, e_cube);
    return g;
}

// The half-day resonance: the terms D_lmpq of the harmonics of degree l and
// order m, each the product of its inclination function F_lmp, eccentricity
// function G_lpq and strength, scaled by n^2 / a^(l-1).
void half_day_terms(const EpochElements& epoch, double inverse_a, Resonance& r) {
    const HalfDayEccentricity g = half_day_eccentricity(epoch.e0);
    const double cos_i = epoch.cos_i0;
    const double sin_i = epoch.sin_i0;
    const double cos_sq = cos_i * cos_i;
    const double sin_sq = sin_i * sin_i;
    const double f220 = 0.75 * (1.0 + 2.0 * cos_i + cos_sq);
    const double f221 = 1.5 * sin_sq;
    const double f321 = 1.875 * sin_i * (1.0 - 2.0 * cos_i - 3.0 * cos_sq);
    const double f322 = -1.875 * sin_i * (1.0 + 2.0 * cos_i - 3.0 * cos_sq);
    const double f441 = 35.0 * sin_sq * f220;
    const double f442 = 39.3750 * sin_sq * sin_sq;
    const double f522 = 9.84375 * sin_i *
                        (sin_sq * (1.0 - 2.0 * cos_i - 5.0 * cos_sq) + 0.33333333 * (-2.0 + 4.0 * cos_i + 6.0 * cos_sq));
    const double f523 =
        sin_i * (4.92187512 * sin_sq * (-2.0 - 4.0 * cos_i + 10.0 * cos_sq) + 6.56250012 * (1.0 + 2.0 * cos_i - 3.0 * cos_sq));
    const double f542 = 29.53125 * sin_i * (2.0 - 8.0 * cos_i + cos_sq * (-12.0 + 8.0 * cos_i + 10.0 * cos_sq));
    const double f543 = 29.53125 * sin_i * (-2.0 - 8.0 * cos_i + cos_sq * (12.0 + 8.0 * cos_i - 10.0 * cos_sq));

    double scale = 3.0 * (epoch.n0 * epoch.n0) * (inverse_a * inverse_a);  // degree 2
    r.d2201 = scale * half_day_q22 * f220 * g.g201;
    r.d2211 = scale * half_day_q22 * f221 * g.g211;
    scale = scale * inverse_a;  // degree 3
    r.d3210 = scale * half_day_q32 * f321 * g.g310;
    r.d3222 = scale * half_day_q32 * f322 * g.g322;
    scale = scale * inverse_a;  // degree 4
    r.d4410 = 2.0 * scale * half_day_q44 * f441 * g.g410;
    r.d4422 = 2.0 * scale * half_day_q44 * f442 * g.g422;
    scale = scale * inverse_a;  // degree 5
    r.d5220 = scale * half_day_q52 * f522 * g.g520;
    r.d5232 = scale * half_day_q52 * f523 * g.g532;
    r.d5421 = 2.0 * scale * half_day_q54 * f542 * g.g521;
    r.d5433 = 2.0 * scale * half_day_q54 * f543 * g.g533;
}

// The rates of the integrated pair: dn/dt, dlambda/dt and d2n/dt2 at one
// step of the integration.
struct ResonanceRates {
    double n_dot, lambda_dot, n_ddot;
};

ResonanceRates resonance_rates(const Resonance& r, double omega, double lambda, double n) {
    ResonanceRates rates;
    rates.lambda_dot = n + r.lambda_dot0;
    if (r.kind == ResonanceKind::one_day) {
        rates.n_dot = r.strength31 * std::sin(lambda - one_day_phase31) + r.strength22 * std::sin(2.0 * (lambda - one_day_phase22)) +
                      r.strength33 * std::sin(3.0 * (lambda - one_day_phase33));
        rates.n_ddot = r.strength31 * std::cos(lambda - one_day_phase31) + 2.0 * r.strength22 * std::cos(2.0 * (lambda - one_day_phase22)) +
                       3.0 * r.strength33 * std::cos(3.0 * (lambda - one_day_phase33));
    } else {
        const double two_omega = omega + omega;
        const double two_lambda = lambda + lambda;
        rates.n_dot = r.d2201 * std::sin(two_omega + lambda - half_day_phase22) + r.d2211 * std::sin(lambda - half_day_phase22) +
                      r.d3210 * std::sin(omega + lambda - half_day_phase32) + r.d3222 * std::sin(-omega + lambda - half_day_phase32) +
                      r.d4410 * std::sin(two_omega + two_lambda - half_day_phase44) + r.d4422 * std::sin(two_lambda - half_day_phase44) +
                      r.d5220 * std::sin(omega + lambda - half_day_phase52) + r.d5232 * std::sin(-omega + lambda - half_day_phase52) +
                      r.d5421 * std::sin(omega + two_lambda - half_day_phase54) + r.d5433 * std::sin(-omega + two_lambda - half_day_phase54);
        rates.n_ddot = r.d2201 * std::cos(two_omega + lambda - half_day_phase22) + r.d2211 * std::cos(lambda - half_day_phase22) +
                       r.d3210 * std::cos(omega + lambda - half_day_phase32) + r.d3222 * std::cos(-omega + lambda - half_day_phase32) +
                       r.d5220 * std::cos(omega + lambda - half_day_phase52) + r.d5232 * std::cos(-omega + lambda - half_day_phase52) +
                       2.0 * (r.d4410 * std::cos(two_omega + two_lambda - half_day_phase44) + r.d4422 * std::cos(two_lambda - half_day_phase44) +
                              r.d5421 * std::cos(omega + two_lambda - half_day_phase54) + r.d5433 * std::cos(-omega + two_lambda - half_day_phase54));
    }
    rates.n_ddot = rates.n_ddot * rates.lambda_dot;
    return rates;
}

} // namespace

// Which resonance the orbit is in, and its terms: one-day for mean motions
// between 0.0034906585 and 0.0052359877 rad/min (periods of 0.83 to 1.25
// days), half-day for 8.26e-3 to 9.24e-3 rad/min with e >= 0.5. The
// resonance angle starts from the epoch's elements and the sidereal angle,
// and runs at the secular rates less the Earth's rotation.
Resonance resonance(const EpochElements& epoch, const SecularRates& rates, const LunarSolarRates& lunar_solar) {
    Resonance r;
    const double n = epoch.n0;
    if (n > 0.0034906585 && n < 0.0052359877)
        r.kind = ResonanceKind::one_day;
    else if (n >= 8.26e-3 && n <= 9.24e-3 && epoch.e0 >= 0.5)
        r.kind = ResonanceKind::half_day;
    else
        return r;

    const double inverse_a = std::pow(n / wgs72::xke, 2.0 / 3.0);
    const double theta = epoch.gmst0;
    if (r.kind == ResonanceKind::one_day) {
        one_day_terms(epoch, inverse_a, r);
        r.lambda0 = std::fmod(epoch.m0 + epoch.node0 + epoch.omega0 - theta, wgs72::two_pi);
        const double perigee_longitude_dot = rates.omega_dot + rates.node_dot;
        r.lambda_dot0 = rates.m_dot + perigee_longitude_dot - earth_rotation + lunar_solar.m_dot + lunar_solar.omega_dot +
                        lunar_solar.node_dot - n;
    } else {
        half_day_terms(epoch, inverse_a, r);
        r.lambda0 = std::fmod(epoch.m0 + epoch.node0 + epoch.node0 - theta - theta, wgs72::two_pi);
        r.lambda_dot0 = rates.m_dot + lunar_solar.m_dot + 2.0 * (rates.node_dot + lunar_solar.node_dot - earth_rotation) - n;
    }
    return r;
}

// Integrates the mean motion and the resonance angle from the epoch to t in
// 720-minute steps, n += ndot h + nddot h^2 / 2 and lambda += lambdadot h +
// ndot h^2 / 2, then the remainder by the same Taylor series; the mean
// anomaly follows from lambda, the node and the sidereal angle at t.
void apply_resonance(const Resonance& r, const EpochElements& epoch, const SecularRates& rates, double t,
                     MeanElements& mean) {
    if (r.kind == ResonanceKind::none)
        return;
    const double step = t > 0.0 ? step_minutes : -step_minutes;
    const double half_step_sq = 0.5 * step_minutes * step_minutes;
    double at = 0.0;
    double lambda = r.lambda0;
    double n = epoch.n0;
    ResonanceRates d = resonance_rates(r, epoch.omega0, lambda, n);
    while (std::fabs(t - at) >= step_minutes) {
        lambda = lambda + d.lambda_dot * step + d.n_dot * half_step_sq;
        n = n + d.n_dot * step + d.n_ddot * half_step_sq;
        at = at + step;
        d = resonance_rates(r, epoch.omega0 + rates.omega_dot * at, lambda, n);
    }
    const double rest = t - at;
    const double n_at_t = n + d.n_dot * rest + d.n_ddot * rest * rest * 0.5;
    const double lambda_at_t = lambda + d.lambda_dot * rest + d.n_dot * rest * rest * 0.5;
    const double theta = std::fmod(epoch.gmst0 + t * earth_rotation, wgs72::two_pi);
    if (r.kind == ResonanceKind::one_day)
        mean.m = lambda_at_t - mean.node - mean.omega + theta;
    else
        mean.m = lambda_at_t - 2.0 * mean.node + 2.0 * theta;
    mean.n = epoch.n0 + (n_at_t - epoch.n0);
}

} // namespace orbit::detail
