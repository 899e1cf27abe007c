// What the 8th-order integrator at its 600 s steps costs in accuracy: a
// day of a navigation orbit against the classical 4th-order method at 10 s
// steps (whose own error over a day is of the order of 0.1 mm): 2 to 3 mm, for a
// near-circular GPS orbit and an orbit as eccentric as Galileo's E14
// (e = 0.16), with the sun pressure and the pole tilt of a fitted orbit.
#include "orbit/integrated_orbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An Earth-fixed state at perigee on the x axis of an orbit of semi-major
// axis a_km and eccentricity e inclined 55 degrees (the Earth's rotation
// taken out of the inertial velocity).
orbit::EarthFixedState state_at_perigee(double a_km, double e) {
    const double mu = 398600.4418, w = 7.2921151467e-5, inclination = 55 * M_PI / 180;
    double r = a_km * (1 - e);
    double v = std::sqrt(mu * (1 + e) / r);
    orbit::EarthFixedState s;
    s.gps_seconds = 1277078400;  // 2020-06-25 00:00 GPS, roughly
    s.position_km = {r, 0, 0};
    s.velocity_km_per_s = {0, v * std::cos(inclination) - w * r, v * std::sin(inclination)};
    s.sun_pressure_km_per_s2 = 1e-10;
    s.pole_tilt_rad = {2e-6, 0.7e-6};
    return s;
}

TEST(Integrator, EighthOrderAtItsStepKeepsADayWithinACentimetreOfFineRungeKutta) {
    struct Case {
        const char* what;
        double a_km, e;
    } cases[] = {{"GPS-like, near circular", 26560, 0.01}, {"E14-like, e = 0.16", 27977, 0.16}};
    std::vector<double> times;
    for (double h = -6; h <= 24; h += 0.5) times.push_back(1277078400 + h * 3600);
    for (const Case& c : cases) {
        orbit::EarthFixedState start = state_at_perigee(c.a_km, c.e);
        auto fine = orbit::integrated_positions_ecef_m(start, times, 18, 10, orbit::Integrator::runge_kutta_4);
        auto used = orbit::integrated_positions_ecef_m(start, times, 18);
        auto coarse = orbit::integrated_positions_ecef_m(start, times, 18, 120, orbit::Integrator::runge_kutta_4);
        double worst_used = 0, worst_coarse = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            worst_used = std::max(worst_used, std::hypot(used[i][0] - fine[i][0], used[i][1] - fine[i][1],
                                                         used[i][2] - fine[i][2]));
            worst_coarse = std::max(worst_coarse, std::hypot(coarse[i][0] - fine[i][0], coarse[i][1] - fine[i][1],
                                                             coarse[i][2] - fine[i][2]));
        }
        EXPECT_LT(worst_used, 1e-2) << c.what;
        // The reference itself resolves what it judges: RK4 at 120 s, the
        // former step, lies centimetres to a metre off it.
        EXPECT_GT(worst_coarse, 10 * worst_used) << c.what;
        std::printf("%s: 8th order at 600 s %.2e m, RK4 at 120 s %.2e m off RK4 at 10 s\n", c.what, worst_used,
                    worst_coarse);
    }
}

} // namespace
