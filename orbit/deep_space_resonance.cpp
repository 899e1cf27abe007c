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

// A tesseral harmonic (degree l, order m) as a resonance feels it: its
// strength and its phase (the longitude at which it pulls), for the
// one-day orbit (lm = 22, 31, 33) and the half-day orbit (lm = 22, 32, 44,
// 52, 54), WGS-72 as the model fixes them.
struct Harmonic {
    double q, phase;
};
constexpr Harmonic one_day_22{1.7891679e-6, 2.8843198};
constexpr Harmonic one_day_31{2.1460748e-6, 0.13130908};
constexpr Harmonic one_day_33{2.2123015e-7, 0.37448087};
constexpr Harmonic half_day_22{1.7891679e-6, 5.7686396};
constexpr Harmonic half_day_32{3.7393792e-7, 0.95240898};
constexpr Harmonic half_day_44{7.3636953e-9, 1.8014998};
constexpr Harmonic half_day_52{1.1428639e-7, 1.0508330};
constexpr Harmonic half_day_54{2.1765803e-9, 4.4108898};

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
    r.strength22 = 2.0 * scale * f220 * g200 * one_day_22.q;
    r.strength33 = 3.0 * scale * f330 * g300 * one_day_33.q * inverse_a;
    r.strength31 = scale * f311 * g310 * one_day_31.q * inverse_a;
}

// The eccentricity functions G_lpq of the half-day resonance, as
// polynomial fits c0 + c1 e + c2 e^2 + c3 e^3 over ranges of e.
struct Cubic {
    double c0, c1, c2, c3;
    double at(double e, double e_sq, double e_cube) const { return c0 + c1 * e + c2 * e_sq + c3 * e_cube; }
};

// Fits over a lower and an upper range of e: split at e = 0.65 (the lower
// range includes it) for G211 .. G422, at 0.7 for G521 .. G533.
struct TwoRangeFit {
    Cubic lower, upper;
};
constexpr TwoRangeFit g211_fit{{3.616, -13.2470, 16.2900, 0.0}, {-72.099, 331.819, -508.738, 266.724}};
constexpr TwoRangeFit g310_fit{{-19.302, 117.3900, -228.4190, 156.5910}, {-346.844, 1582.851, -2415.925, 1246.113}};
constexpr TwoRangeFit g322_fit{{-18.9068, 109.7927, -214.6334, 146.5816}, {-342.585, 1554.908, -2366.899, 1215.972}};
constexpr TwoRangeFit g410_fit{{-41.122, 242.6940, -471.0940, 313.9530}, {-1052.797, 4758.686, -7193.992, 3651.957}};
constexpr TwoRangeFit g422_fit{{-146.407, 841.8800, -1629.014, 1083.4350},
                               {-3581.690, 16178.110, -24462.770, 12422.520}};
constexpr TwoRangeFit g521_fit{{-822.71072, 4568.6173, -8491.4146, 5337.524},
                               {-51752.104, 218913.95, -309468.16, 146349.42}};
constexpr TwoRangeFit g532_fit{{-853.66600, 4690.2500, -8624.7700, 5341.4},
                               {-40023.880, 170470.89, -242699.48, 115605.82}};
constexpr TwoRangeFit g533_fit{{-919.22770, 4988.6100, -9064.7700, 5542.21},
                               {-37995.780, 161616.52, -229838.20, 109377.94}};
// G520 over three ranges: to 0.65, to 0.715, above.
constexpr Cubic g520_to_065{-532.114, 3017.977, -5740.032, 3708.2760};
constexpr Cubic g520_to_0715{1464.74, -4664.75, 3763.64, 0.0};
constexpr Cubic g520_above_0715{-5149.66, 29936.92, -54087.36, 31324.56};

struct HalfDayEccentricity {
    double g201, g211, g310, g322, g410, g422, g520, g521, g532, g533;
};

HalfDayEccentricity half_day_eccentricity(double e) {
    const double e_sq = e * e;
    const double e_cube = e * e_sq;
    const auto split_at_065 = [&](const TwoRangeFit& fit) {
        return (e <= 0.65 ? fit.lower : fit.upper).at(e, e_sq, e_cube);
    };
    const auto split_at_07 = [&](const TwoRangeFit& fit) {
        return (e < 0.7 ? fit.lower : fit.upper).at(e, e_sq, e_cube);
    };
    const Cubic& g520 = e <= 0.65 ? g520_to_065 : e <= 0.715 ? g520_to_0715 : g520_above_0715;

    HalfDayEccentricity g;
    g.g201 = -0.306 - (e - 0.64) * 0.440;
    g.g211 = split_at_065(g211_fit);
    g.g310 = split_at_065(g310_fit);
    g.g322 = split_at_065(g322_fit);
    g.g410 = split_at_065(g410_fit);
    g.g422 = split_at_065(g422_fit);
    g.g520 = g520.at(e, e_sq, e_cube);
    g.g521 = split_at_07(g521_fit);
    g.g532 = split_at_07(g532_fit);
    g.g533 = split_at_07(g533_fit);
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
                        (sin_sq * (1.0 - 2.0 * cos_i - 5.0 * cos_sq) +
                         0.33333333 * (-2.0 + 4.0 * cos_i + 6.0 * cos_sq));
    const double f523 = sin_i * (4.92187512 * sin_sq * (-2.0 - 4.0 * cos_i + 10.0 * cos_sq) +
                                 6.56250012 * (1.0 + 2.0 * cos_i - 3.0 * cos_sq));
    const double f542 = 29.53125 * sin_i * (2.0 - 8.0 * cos_i + cos_sq * (-12.0 + 8.0 * cos_i + 10.0 * cos_sq));
    const double f543 = 29.53125 * sin_i * (-2.0 - 8.0 * cos_i + cos_sq * (12.0 + 8.0 * cos_i - 10.0 * cos_sq));

    double scale = 3.0 * (epoch.n0 * epoch.n0) * (inverse_a * inverse_a);  // degree 2
    r.d2201 = scale * half_day_22.q * f220 * g.g201;
    r.d2211 = scale * half_day_22.q * f221 * g.g211;
    scale = scale * inverse_a;  // degree 3
    r.d3210 = scale * half_day_32.q * f321 * g.g310;
    r.d3222 = scale * half_day_32.q * f322 * g.g322;
    scale = scale * inverse_a;  // degree 4
    r.d4410 = 2.0 * scale * half_day_44.q * f441 * g.g410;
    r.d4422 = 2.0 * scale * half_day_44.q * f442 * g.g422;
    scale = scale * inverse_a;  // degree 5
    r.d5220 = scale * half_day_52.q * f522 * g.g520;
    r.d5232 = scale * half_day_52.q * f523 * g.g532;
    r.d5421 = 2.0 * scale * half_day_54.q * f542 * g.g521;
    r.d5433 = 2.0 * scale * half_day_54.q * f543 * g.g533;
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
        const double angle22 = 2.0 * (lambda - one_day_22.phase);
        const double angle31 = lambda - one_day_31.phase;
        const double angle33 = 3.0 * (lambda - one_day_33.phase);
        rates.n_dot = r.strength31 * std::sin(angle31) + r.strength22 * std::sin(angle22) +
                      r.strength33 * std::sin(angle33);
        rates.n_ddot = r.strength31 * std::cos(angle31) + 2.0 * r.strength22 * std::cos(angle22) +
                       3.0 * r.strength33 * std::cos(angle33);
    } else {
        // Angles of the terms: 2w + lambda (2201), lambda (2211), +-w +
        // lambda (3210, 3222; 5220, 5232), 2w + 2 lambda (4410), 2 lambda
        // (4422), +-w + 2 lambda (5421, 5433), less each harmonic's phase.
        const double two_omega = omega + omega;
        const double two_lambda = lambda + lambda;
        const double a2201 = two_omega + lambda - half_day_22.phase;
        const double a2211 = lambda - half_day_22.phase;
        const double a3210 = omega + lambda - half_day_32.phase;
        const double a3222 = -omega + lambda - half_day_32.phase;
        const double a4410 = two_omega + two_lambda - half_day_44.phase;
        const double a4422 = two_lambda - half_day_44.phase;
        const double a5220 = omega + lambda - half_day_52.phase;
        const double a5232 = -omega + lambda - half_day_52.phase;
        const double a5421 = omega + two_lambda - half_day_54.phase;
        const double a5433 = -omega + two_lambda - half_day_54.phase;
        rates.n_dot = r.d2201 * std::sin(a2201) + r.d2211 * std::sin(a2211) + r.d3210 * std::sin(a3210) +
                      r.d3222 * std::sin(a3222) + r.d4410 * std::sin(a4410) + r.d4422 * std::sin(a4422) +
                      r.d5220 * std::sin(a5220) + r.d5232 * std::sin(a5232) + r.d5421 * std::sin(a5421) +
                      r.d5433 * std::sin(a5433);
        // The terms of twice lambda change twice as fast.
        rates.n_ddot = r.d2201 * std::cos(a2201) + r.d2211 * std::cos(a2211) + r.d3210 * std::cos(a3210) +
                       r.d3222 * std::cos(a3222) + r.d5220 * std::cos(a5220) + r.d5232 * std::cos(a5232) +
                       2.0 * (r.d4410 * std::cos(a4410) + r.d4422 * std::cos(a4422) + r.d5421 * std::cos(a5421) +
                              r.d5433 * std::cos(a5433));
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
        r.lambda_dot0 = rates.m_dot + perigee_longitude_dot - earth_rotation + lunar_solar.m_dot +
                        lunar_solar.omega_dot + lunar_solar.node_dot - n;
    } else {
        half_day_terms(epoch, inverse_a, r);
        r.lambda0 = std::fmod(epoch.m0 + epoch.node0 + epoch.node0 - theta - theta, wgs72::two_pi);
        r.lambda_dot0 =
            rates.m_dot + lunar_solar.m_dot + 2.0 * (rates.node_dot + lunar_solar.node_dot - earth_rotation) - n;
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
