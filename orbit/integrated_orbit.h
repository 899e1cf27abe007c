// A satellite's orbit carried from one known state to other times by
// numerical integration with the forces of orbit/force_model.h, for the
// hours where its broadcast model no longer holds (the gaps in a station's
// data, the hours after the last ephemeris): the broadcast Keplerian model
// drifts off kilometres within hours past its fit interval, the integrated
// orbit some hundred metres a day.
//
// The integration runs in the Earth-fixed frame of the start time held
// fixed (quasi-inertial: precession and nutation over a day are far below
// the force model's errors), by the 8th-order Runge-Kutta method of Dormand
// and Prince (orbit/dormand_prince.h) at a fixed step; the Sun and the Moon
// come into that frame by the sidereal angle of the start's UTC instant.
#pragma once

#include <array>
#include <vector>

namespace orbit {

struct EarthFixedState {
    double gps_seconds = 0;
    std::array<double, 3> position_km{};       // Earth-fixed (ITRF and the systems' realisations of it)
    std::array<double, 3> velocity_km_per_s{};  // in the rotating frame
    // The push of sunlight, away from the Sun (no shadow): of the order of
    // 1e-10 km/s^2 for a navigation satellite, unknown until fitted.
    double sun_pressure_km_per_s2 = 0;
    // Polar motion: the Earth-fixed frame's z axis lies off the axis the
    // Earth turns about by up to 0.5 arc seconds (60 m at a navigation
    // satellite's distance, once a day), unknown until fitted. Earth-fixed
    // = turning frame + tilt x turning frame, tilt = (x, y, 0).
    std::array<double, 2> pole_tilt_rad{};
};

// The integrator's longest step: at 600 s the 8th-order method keeps a
// day's arc of a navigation orbit (Galileo's eccentric E14 included) within
// a few millimetres of the classical 4th-order method's at 10 s steps
// (orbit/tests/integrator_test.cpp), with 12 force evaluations a step.
inline constexpr double integration_max_step_s = 600.0;

// The methods: the 8th-order one above, or the classical 4th-order
// Runge-Kutta method (a reference at short steps).
enum class Integrator { dormand_prince_8, runge_kutta_4 };
// The longest arc integrated (the 28 days a fitted set may be made for, and
// the day of data behind them); further from the start the position is NaN.
inline constexpr double longest_integrated_arc_s = 29 * 86400.0;

// Earth-fixed positions (m) at the GPS times, in their order, integrated
// from the start state outward (one pass each way, steps of at most
// max_step_s landing on every time). GPS-UTC sets the sidereal angle.
std::vector<std::array<double, 3>> integrated_positions_ecef_m(const EarthFixedState& start,
                                                              const std::vector<double>& gps_seconds,
                                                              double gps_utc_offset_s,
                                                              double max_step_s = integration_max_step_s,
                                                              Integrator method = Integrator::dormand_prince_8);

// The state at start.gps_seconds whose integrated orbit lies closest (least
// squares) to the Earth-fixed positions (m) at the GPS times: a broadcast
// model's instantaneous velocity and curvature stray by millimetres a second
// and micrometres a second squared from the forces, which integrated over
// hours put tens of metres where its positions over the fit interval put a
// few. Gauss-Newton from `start`, the partials by finite differences; the
// sun pressure and the pole's tilt are fitted too when asked (an arc of
// half a day pins them down), else kept as the start has them. With rms_m,
// the fitted orbit's rms distance (m) from the positions (NaN without a fit).
EarthFixedState fitted_state(const EarthFixedState& start, const std::vector<double>& gps_seconds,
                             const std::vector<std::array<double, 3>>& positions_ecef_m, double gps_utc_offset_s,
                             bool fit_forces_and_pole = false, double* rms_m = nullptr);

} // namespace orbit
