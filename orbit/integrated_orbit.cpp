#include "orbit/integrated_orbit.h"

#include "orbit/force_model.h"
#include "orbit/frames.h"
#include "orbit/dormand_prince.h"
#include "orbit/runge_kutta.h"
#include "orbit/sun_moon.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace orbit {
namespace {

struct State {
    Vector3 position_km, velocity_km_per_s;  // in the start's Earth-fixed frame, held fixed
};

// What the forces need of one time, the same for every orbit integrated
// from the same start over the same times: how far the Earth has turned
// since the start (its cosine and sine), and the Sun and the Moon in the
// frame held fixed.
struct Moment {
    double cos_turned = 1, sin_turned = 0;
    Vector3 sun_km{}, moon_km{};
};

// One step of the integration: from t by h, with the moments of the
// method's stages (at t + c h).
struct Step {
    double t = 0, h = 0;
    std::array<Moment, DormandPrince8::stages + 1> at_stage;
    // The index of the time reached at the end of the step, or none, and
    // the Earth's turn at that time.
    std::size_t reaches = static_cast<std::size_t>(-1);
    Moment at_reached;
};

// The steps that carry an orbit from the start to each of the times, one
// pass forward and one back, each outward from the start (steps of at most
// max_step_s landing on every time), with the moments they need worked out
// once: the orbits of one fit (the state and each of its nudges) all take
// the same steps.
struct StepPlan {
    Integrator method = Integrator::dormand_prince_8;
    // The stages of the classical method at the middle and the end of a
    // step (its start is stage 0): a plan for the 8th-order method serves
    // it too.
    std::size_t rk4_middle = 1, rk4_end = 2;
    std::size_t times = 0;
    std::vector<Step> forward, backward;
};

Moment turned_at(double gps_seconds, double start_gps_seconds) {
    Moment m;
    double turned = earth_rotation_rad_per_s * (gps_seconds - start_gps_seconds);
    m.cos_turned = std::cos(turned);
    m.sin_turned = std::sin(turned);
    return m;
}

constexpr double sun_and_moon_step_s = 1800;

struct SunAndMoon {
    Vector3 sun_km, moon_km;
};

SunAndMoon sun_and_moon_at(double gps_seconds, double start_gmst_rad) {
    double t = julian_centuries_tt(gps_seconds);
    return {ecef_from_teme(sun_position_mod_km(t), start_gmst_rad),
            ecef_from_teme(moon_position_mod_km(t), start_gmst_rad)};
}

// The stages' nodes of each method (the classical Runge-Kutta method's two
// middle stages share theirs).
std::vector<double> nodes(Integrator method) {
    if (method == Integrator::runge_kutta_4) return {0, 0.5, 1};
    std::vector<double> c(DormandPrince8::c.begin(), DormandPrince8::c.end());
    c.push_back(0.5);
    return c;
}

StepPlan step_plan(double t0, const std::vector<double>& gps_seconds, double gps_utc_offset_s, double max_step_s,
                   Integrator method) {
    StepPlan plan;
    plan.method = method;
    const std::vector<double> c_of = nodes(method);
    if (method == Integrator::dormand_prince_8) {
        plan.rk4_middle = DormandPrince8::stages;
        plan.rk4_end = DormandPrince8::stages - 1;
    }
    plan.times = gps_seconds.size();
    const double gmst0 = gmst_rad(julian_date_of_gps_epoch + (t0 - gps_utc_offset_s) / 86400.0);
    std::vector<std::size_t> order(gps_seconds.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::fabs(gps_seconds[a] - t0) < std::fabs(gps_seconds[b] - t0);
    });
    // The Sun and the Moon every half hour from the start, and between
    // those times along a straight line: over half an hour the Moon's path
    // bends off its chord by 1 km, 3e-6 of its distance.
    std::map<long, SunAndMoon> placed;
    auto grid_point = [&](long k) -> const SunAndMoon& {
        auto it = placed.find(k);
        if (it == placed.end()) it = placed.emplace(k, sun_and_moon_at(t0 + k * sun_and_moon_step_s, gmst0)).first;
        return it->second;
    };
    auto sun_and_moon = [&](double gps_seconds) {
        double at = (gps_seconds - t0) / sun_and_moon_step_s;
        long k = static_cast<long>(std::floor(at));
        double f = at - static_cast<double>(k);
        const SunAndMoon& a = grid_point(k);
        const SunAndMoon& b = grid_point(k + 1);
        SunAndMoon out;
        for (int n = 0; n < 3; ++n) {
            out.sun_km[n] = a.sun_km[n] + f * (b.sun_km[n] - a.sun_km[n]);
            out.moon_km[n] = a.moon_km[n] + f * (b.moon_km[n] - a.moon_km[n]);
        }
        return out;
    };
    for (double direction : {1.0, -1.0}) {
        std::vector<Step>& steps = direction > 0 ? plan.forward : plan.backward;
        double t = t0;
        SunAndMoon at_t = sun_and_moon(t0);
        double turn_h = 0;
        std::array<Moment, DormandPrince8::stages + 1> within;
        for (std::size_t i : order) {
            double target = gps_seconds[i];
            double span = target - t0;
            if (direction > 0 ? span < 0 : span >= 0) continue;
            if (!(std::fabs(span) <= longest_integrated_arc_s)) continue;
            long count = static_cast<long>(std::ceil(std::fabs(target - t) / max_step_s));
            double h = count ? (target - t) / static_cast<double>(count) : 0;
            for (long k = 0; k < count; ++k) {
                double end = k + 1 == count ? target : t + h;
                SunAndMoon at_end = sun_and_moon(end);
                Step step;
                step.t = t;
                step.h = h;
                // The turn at each stage from the turn at the step's start
                // and the turn within the step (the same for every step of h).
                const Moment at_step = turned_at(t, t0);
                if (h != turn_h) {
                    turn_h = h;
                    for (std::size_t j = 0; j < c_of.size(); ++j) within[j] = turned_at(c_of[j] * h, 0);
                }
                for (std::size_t j = 0; j < c_of.size(); ++j) {
                    double c = c_of[j];
                    Moment& m = step.at_stage[j];
                    m.cos_turned = at_step.cos_turned * within[j].cos_turned - at_step.sin_turned * within[j].sin_turned;
                    m.sin_turned = at_step.sin_turned * within[j].cos_turned + at_step.cos_turned * within[j].sin_turned;
                    for (int n = 0; n < 3; ++n) {
                        m.sun_km[n] = at_t.sun_km[n] + c * (at_end.sun_km[n] - at_t.sun_km[n]);
                        m.moon_km[n] = at_t.moon_km[n] + c * (at_end.moon_km[n] - at_t.moon_km[n]);
                    }
                }
                steps.push_back(step);
                t = end;
                at_t = at_end;
            }
            // A time at the start itself: reached with no step.
            if (count == 0) steps.push_back(Step{});
            steps.back().reaches = i;
            steps.back().at_reached = turned_at(target, t0);
        }
    }
    return plan;
}

// The Earth's attraction turned from the Earth-fixed frame of now into the
// frame held fixed at the start: the whole field to the degree, or at
// degree 2 the central term and J2 alone.
Vector3 earth_in_fixed_frame(const Vector3& r, const Moment& m, int degree) {
    double c = m.cos_turned, s = m.sin_turned;
    Vector3 ecef = {r[0] * c + r[1] * s, -r[0] * s + r[1] * c, r[2]};
    Vector3 a = degree == 2 ? earth_oblate_acceleration_km_per_s2(ecef) : earth_acceleration_km_per_s2(ecef, degree);
    return {a[0] * c - a[1] * s, a[0] * s + a[1] * c, a[2]};
}

// The rate of the state: with the whole field and the Sun and the Moon, or
// (degree 2) the central term, J2 and the sun pressure alone, for the
// partials of a fit (the Sun's and the Moon's pulls are parts in 10^5 of
// the Earth's).
State derivative(const State& s, const Moment& m, double sun_pressure_km_per_s2, int degree) {
    Vector3 a = earth_in_fixed_frame(s.position_km, m, degree);
    Vector3 light = sun_pressure_acceleration_km_per_s2(s.position_km, m.sun_km, sun_pressure_km_per_s2);
    for (int i = 0; i < 3; ++i) a[i] += light[i];
    if (degree > 2) {
        Vector3 sun = third_body_acceleration_km_per_s2(s.position_km, m.sun_km, sun_gravity_km3_per_s2);
        Vector3 moon = third_body_acceleration_km_per_s2(s.position_km, m.moon_km, moon_gravity_km3_per_s2);
        for (int i = 0; i < 3; ++i) a[i] += sun[i] + moon[i];
    }
    State d;
    d.position_km = s.velocity_km_per_s;
    d.velocity_km_per_s = a;
    return d;
}

std::vector<std::array<double, 3>> integrated_positions(const EarthFixedState& start, const StepPlan& plan,
                                                        int degree = field_degree, Integrator method = Integrator::dormand_prince_8) {
    if (plan.method == Integrator::runge_kutta_4) method = Integrator::runge_kutta_4;
    // The velocity in the fixed frame adds the Earth's rotation, omega x r.
    // From the Earth-fixed frame to the one turning about the pole, and back.
    const Vector3 tilt = {start.pole_tilt_rad[0], start.pole_tilt_rad[1], 0};
    auto tilted = [&tilt](const Vector3& r, double sign) {
        return Vector3{r[0] + sign * (tilt[1] * r[2] - tilt[2] * r[1]), r[1] + sign * (tilt[2] * r[0] - tilt[0] * r[2]),
                       r[2] + sign * (tilt[0] * r[1] - tilt[1] * r[0])};
    };
    const Vector3 p = tilted(start.position_km, -1);
    const Vector3 v = tilted(start.velocity_km_per_s, -1);
    const double w = earth_rotation_rad_per_s;
    const State initial{p, {v[0] - w * p[1], v[1] + w * p[0], v[2]}};
    const double pressure = start.sun_pressure_km_per_s2;

    const double nan = std::nan("");
    std::vector<std::array<double, 3>> out(plan.times, {nan, nan, nan});
    for (const std::vector<Step>* steps : {&plan.forward, &plan.backward}) {
        State s = initial;
        for (const Step& step : *steps) {
            if (step.h != 0 && method == Integrator::dormand_prince_8)
                s = dormand_prince_8_step(s, step.h, [&](int stage, const State& state) {
                    return derivative(state, step.at_stage[stage], pressure, degree);
                });
            else if (step.h != 0)
                s = runge_kutta_step(s, step.t, step.h, [&](const State& state, double at) {
                    std::size_t stage = at == step.t ? 0 : at == step.t + step.h ? plan.rk4_end : plan.rk4_middle;
                    return derivative(state, step.at_stage[stage], pressure, degree);
                });
            if (step.reaches == static_cast<std::size_t>(-1)) continue;
            const Moment& m = step.at_reached;
            const Vector3& r = s.position_km;
            Vector3 e = tilted({r[0] * m.cos_turned + r[1] * m.sin_turned, -r[0] * m.sin_turned + r[1] * m.cos_turned, r[2]}, 1);
            out[step.reaches] = {e[0] * 1000, e[1] * 1000, e[2] * 1000};
        }
    }
    return out;
}

} // namespace

std::vector<std::array<double, 3>> integrated_positions_ecef_m(const EarthFixedState& start,
                                                              const std::vector<double>& gps_seconds,
                                                              double gps_utc_offset_s, double max_step_s,
                                                              Integrator method) {
    return integrated_positions(start, step_plan(start.gps_seconds, gps_seconds, gps_utc_offset_s, max_step_s, method));
}

EarthFixedState fitted_state(const EarthFixedState& start, const std::vector<double>& gps_seconds,
                             const std::vector<std::array<double, 3>>& positions_ecef_m, double gps_utc_offset_s,
                             bool fit_forces_and_pole, double* rms_m) {
    const std::size_t n = gps_seconds.size();
    const int parameters = fit_forces_and_pole ? 9 : 6;
    if (rms_m) *rms_m = std::nan("");
    if (n < 3) return start;
    const StepPlan plan = step_plan(start.gps_seconds, gps_seconds, gps_utc_offset_s, integration_max_step_s,
                                     Integrator::dormand_prince_8);
    auto residuals = [&](const EarthFixedState& s, int degree) {
        auto p = degree == field_degree ? integrated_positions(s, plan)
                                        : integrated_positions(s, plan, degree, Integrator::runge_kutta_4);
        Eigen::VectorXd r(3 * n);
        for (std::size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) r(3 * i + k) = positions_ecef_m[i][k] - p[i][k];
        return r;
    };
    // Steps of the finite differences: 1 m in position, 1 mm/s in velocity,
    // 1e-7 m/s^2 of sun pressure, 0.2 arc seconds of pole tilt.
    const double step[9] = {1e-3, 1e-3, 1e-3, 1e-6, 1e-6, 1e-6, 1e-10, 1e-6, 1e-6};
    auto shifted = [](EarthFixedState s, int k, double by) {
        if (k < 3) s.position_km[k] += by;
        else if (k < 6) s.velocity_km_per_s[k - 3] += by;
        else if (k == 6) s.sun_pressure_km_per_s2 += by;
        else s.pole_tilt_rad[k - 7] += by;
        return s;
    };
    // Gauss-Newton with the partials of the start: the corrections after the
    // first are small (a start from a broadcast model is metres off), and the
    // partials hardly change over them. The partials take the central field,
    // J2 and the sun pressure only (the other forces change them by parts in
    // 10^5), integrated by the classical method at the same steps (its error
    // is much the same for the orbit and its nudges, and cancels in their
    // difference to parts in 10^4). The second iteration has converged (its rms stays the same to
    // the centimetre over six more on a station's day).
    EarthFixedState s = start;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> partials_qr;
    for (int iteration = 0; iteration < 2; ++iteration) {
        Eigen::VectorXd r = residuals(s, field_degree);
        if (iteration == 0) {
            Eigen::VectorXd near = residuals(s, 2);
            Eigen::MatrixXd partials(3 * n, parameters);
            for (int k = 0; k < parameters; ++k)
                partials.col(k) = (near - residuals(shifted(s, k, step[k]), 2)) / step[k];
            partials_qr.compute(partials);
        }
        Eigen::VectorXd correction = partials_qr.solve(r);
        for (int k = 0; k < parameters; ++k) s = shifted(s, k, correction(k));
        if (!correction.allFinite()) return start;
        // How far the orbit lies from the positions: the residuals of the
        // last iteration (its correction is small beside them).
        if (rms_m) *rms_m = std::sqrt(r.squaredNorm() / static_cast<double>(n));
    }
    return s;
}

} // namespace orbit
