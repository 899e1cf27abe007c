#include "orbit/almanac_orbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

orbit::AlmanacElements circular_polar_orbit() {
    orbit::AlmanacElements a;
    a.eccentricity = 0;
    a.time_of_applicability_s = 600000;
    a.inclination_rad = pi / 2;
    a.rate_of_right_ascension_rad_per_s = -8e-9;
    a.sqrt_a_m = 5153.6;
    // The node lies on the Greenwich meridian at the time of applicability.
    a.right_ascension_at_week_rad = orbit::gps_earth_rotation_rad_per_s * a.time_of_applicability_s;
    a.argument_of_perigee_rad = 0;
    a.mean_anomaly_rad = pi / 2;
    a.full_gps_week = 2309;
    return a;
}

double mean_motion(const orbit::AlmanacElements& a) {
    double semi_major_axis = a.sqrt_a_m * a.sqrt_a_m;
    return std::sqrt(3.986005e14 / (semi_major_axis * semi_major_axis * semi_major_axis));
}

TEST(AlmanacOrbit, CircularPolarOrbitByHand) {
    orbit::AlmanacElements a = circular_polar_orbit();
    double radius = 5153.6 * 5153.6;
    double toa = (2309 * 7 * 86400.0) + 600000;
    EXPECT_DOUBLE_EQ(orbit::time_of_applicability_gps_seconds(a), toa);

    // Over the North Pole at the time of applicability.
    auto p = orbit::almanac_position_ecef_m(a, toa);
    EXPECT_NEAR(p[0], 0, 1e-3);
    EXPECT_NEAR(p[1], 0, 1e-3);
    EXPECT_NEAR(p[2], radius, 1e-3);

    // A quarter turn later on the node's far side, the node having moved
    // west at the Earth's rotation less its own rate; also across the end
    // of the week, which is not wrapped.
    double quarter = pi / 2 / mean_motion(a);
    double node = (-8e-9 - 7.2921151467e-5) * quarter;
    p = orbit::almanac_position_ecef_m(a, toa + quarter);
    EXPECT_NEAR(p[0], -radius * std::cos(node), 1e-3);
    EXPECT_NEAR(p[1], -radius * std::sin(node), 1e-3);
    EXPECT_NEAR(p[2], 0, 1e-3);
    EXPECT_GT(600000 + quarter, 604800);
}

TEST(AlmanacOrbit, EccentricOrbitPerigeeApogeeAndPeriod) {
    orbit::AlmanacElements a = circular_polar_orbit();
    a.eccentricity = 0.1;
    a.inclination_rad = 0.96;
    a.argument_of_perigee_rad = 0.88;
    a.mean_anomaly_rad = 0;
    double radius = 5153.6 * 5153.6;
    double toa = orbit::time_of_applicability_gps_seconds(a);
    double half_period = pi / mean_motion(a);

    auto norm = [](const std::array<double, 3>& v) { return std::hypot(v[0], v[1], v[2]); };
    auto perigee = orbit::almanac_position_ecef_m(a, toa);
    EXPECT_NEAR(norm(perigee), radius * 0.9, 1e-3);
    EXPECT_NEAR(norm(orbit::almanac_position_ecef_m(a, toa - half_period)), radius * 1.1, 1e-3);
    // Perigee height: sin(latitude) = sin(i) sin(argument of perigee).
    EXPECT_NEAR(perigee[2] / norm(perigee), std::sin(0.96) * std::sin(0.88), 1e-12);

    // One period later the same point in inertial space: the Earth-fixed
    // position turned about z by the node's motion over the period.
    auto later = orbit::almanac_position_ecef_m(a, toa + 2 * half_period);
    double turn = (-8e-9 - 7.2921151467e-5) * 2 * half_period;
    EXPECT_NEAR(later[0], perigee[0] * std::cos(turn) - perigee[1] * std::sin(turn), 1e-3);
    EXPECT_NEAR(later[1], perigee[0] * std::sin(turn) + perigee[1] * std::cos(turn), 1e-3);
    EXPECT_NEAR(later[2], perigee[2], 1e-3);
}

} // namespace
