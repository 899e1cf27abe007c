#include "orbit/integrated_orbit.h"

#include "orbit/force_model.h"
#include "orbit/frames.h"
#include "orbit/runge_kutta.h"
#include "orbit/sun_moon.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orbit {
namespace {

struct State {
    Vector3 position_km, velocity_km_per_s;  // in the start's Earth-fixed frame, held fixed
};

// The dynamics in the frame held fixed at the start: the Earth has turned
// by earth_rotation_rad_per_s * dt since.
struct Dynamics {
    double start_gps_seconds;
    double start_gmst_rad;
    double sun_pressure_km_per_s2;

    // The Sun and the Moon, placed once a step (they move 0.05 degree in 5 minutes).
    Vector3 sun_km{}, moon_km{};
    void place_sun_and_moon(double gps_seconds) {
        double t = julian_centuries_tt(gps_seconds);
        sun_km = ecef_from_teme(sun_position_mod_km(t), start_gmst_rad);
        moon_km = ecef_from_teme(moon_position_mod_km(t), start_gmst_rad);
    }

    State derivative(const State& s, double gps_seconds) const {
        double turned = earth_rotation_rad_per_s * (gps_seconds - start_gps_seconds);
        Vector3 earth = teme_from_ecef(earth_acceleration_km_per_s2(ecef_from_teme(s.position_km, turned)), turned);
        Vector3 sun = third_body_acceleration_km_per_s2(s.position_km, sun_km, sun_gravity_km3_per_s2);
        Vector3 away = {s.position_km[0] - sun_km[0], s.position_km[1] - sun_km[1], s.position_km[2] - sun_km[2]};
        double away_km = std::hypot(away[0], away[1], away[2]);
        for (int i = 0; i < 3; ++i) sun[i] += sun_pressure_km_per_s2 * away[i] / away_km;
        Vector3 moon = third_body_acceleration_km_per_s2(s.position_km, moon_km, moon_gravity_km3_per_s2);
        State d;
        d.position_km = s.velocity_km_per_s;
        for (int i = 0; i < 3; ++i) d.velocity_km_per_s[i] = earth[i] + sun[i] + moon[i];
        return d;
    }
};

} // namespace

std::vector<std::array<double, 3>> integrated_positions_ecef_m(const EarthFixedState& start,
                                                              const std::vector<double>& gps_seconds,
                                                              double gps_utc_offset_s, double max_step_s) {
    const double t0 = start.gps_seconds;
    Dynamics dynamics{t0, gmst_rad(julian_date_of_gps_epoch + (t0 - gps_utc_offset_s) / 86400.0),
                            start.sun_pressure_km_per_s2};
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

    const double nan = std::nan("");
    std::vector<std::array<double, 3>> out(gps_seconds.size(), {nan, nan, nan});
    std::vector<std::size_t> order(gps_seconds.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::fabs(gps_seconds[a] - t0) < std::fabs(gps_seconds[b] - t0);
    });
    // One pass forward and one back, each outward from the start.
    for (double direction : {1.0, -1.0}) {
        State s = initial;
        double t = t0;
        for (std::size_t i : order) {
            double target = gps_seconds[i];
            double span = target - t0;
            if (direction > 0 ? span < 0 : span >= 0) continue;
            if (!(std::fabs(span) <= longest_integrated_arc_s)) continue;
            long steps = static_cast<long>(std::ceil(std::fabs(target - t) / max_step_s));
            double h = steps ? (target - t) / static_cast<double>(steps) : 0;
            for (long k = 0; k < steps; ++k) {
                dynamics.place_sun_and_moon(t + h / 2);
                s = runge_kutta_step(s, t, h, [&dynamics](const State& state, double at) {
                    return dynamics.derivative(state, at);
                });
                t = k + 1 == steps ? target : t + h;
            }
            double turned = earth_rotation_rad_per_s * (target - t0);
            Vector3 e = tilted(ecef_from_teme(s.position_km, turned), 1);
            out[i] = {e[0] * 1000, e[1] * 1000, e[2] * 1000};
        }
    }
    return out;
}

EarthFixedState fitted_state(const EarthFixedState& start, const std::vector<double>& gps_seconds,
                             const std::vector<std::array<double, 3>>& positions_ecef_m, double gps_utc_offset_s,
                             bool fit_forces_and_pole) {
    const std::size_t n = gps_seconds.size();
    const int parameters = fit_forces_and_pole ? 9 : 6;
    if (n < 3) return start;
    auto residuals = [&](const EarthFixedState& s) {
        auto p = integrated_positions_ecef_m(s, gps_seconds, gps_utc_offset_s);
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
    EarthFixedState s = start;
    for (int iteration = 0; iteration < 3; ++iteration) {
        Eigen::VectorXd r = residuals(s);
        Eigen::MatrixXd partials(3 * n, parameters);
        for (int k = 0; k < parameters; ++k) partials.col(k) = (r - residuals(shifted(s, k, step[k]))) / step[k];
        Eigen::VectorXd correction = partials.colPivHouseholderQr().solve(r);
        for (int k = 0; k < parameters; ++k) s = shifted(s, k, correction(k));
        if (!correction.allFinite()) return start;
    }
    return s;
}

} // namespace orbit
