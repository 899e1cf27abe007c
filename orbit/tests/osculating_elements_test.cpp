#include "orbit/osculating_elements.h"

#include "orbit/wgs72.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace wgs72 = orbit::wgs72;

using Vector = std::array<double, 3>;

// The two-body state of Keplerian elements (km, km/s; angles in degrees),
// written from the perifocal frame.
std::pair<Vector, Vector> state_of(double a, double e, double i, double node, double perigee, double mean_anomaly) {
    const double d = wgs72::pi / 180, mu = wgs72::mu_km3_per_s2;
    double m = mean_anomaly * d, big_e = m;
    for (int k = 0; k < 50; ++k) big_e = m + e * std::sin(big_e);
    double p = a * (1 - e * e);
    double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(big_e / 2), std::sqrt(1 - e) * std::cos(big_e / 2));
    double r = p / (1 + e * std::cos(nu));
    Vector pos_pf{r * std::cos(nu), r * std::sin(nu), 0};
    Vector vel_pf{-std::sqrt(mu / p) * std::sin(nu), std::sqrt(mu / p) * (e + std::cos(nu)), 0};
    double co = std::cos(node * d), so = std::sin(node * d), cw = std::cos(perigee * d), sw = std::sin(perigee * d),
           ci = std::cos(i * d), si = std::sin(i * d);
    auto turn = [&](const Vector& v) {
        return Vector{(co * cw - so * sw * ci) * v[0] + (-co * sw - so * cw * ci) * v[1],
                      (so * cw + co * sw * ci) * v[0] + (-so * sw + co * cw * ci) * v[1],
                      (sw * si) * v[0] + (cw * si) * v[1]};
    };
    return {turn(pos_pf), turn(vel_pf)};
}

double angle_gap(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST(OsculatingElements, RecoverTheElementsOfATwoBodyState) {
    struct Case {
        const char* what;
        double a, e, i, node, perigee, mean_anomaly;
    };
    const Case cases[] = {
        {"GPS", 26560, 0.01, 55, 120, 40, 300},
        {"Galileo E14, eccentric", 27977, 0.16, 50, 10, 200, 15},
        {"QZSS, inclined geosynchronous", 42164, 0.075, 41, 200, 270, 90},
        {"retrograde", 7000, 0.001, 98, 300, 90, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [r, v] = state_of(c.a, c.e, c.i, c.node, c.perigee, c.mean_anomaly);
        tle::ElementSet base;
        base.catalogue_number = 12345;
        tle::ElementSet e = orbit::osculating_elements(base, r, v);
        EXPECT_EQ(e.catalogue_number, 12345);
        EXPECT_NEAR(e.eccentricity, c.e, 1e-12);
        EXPECT_NEAR(e.inclination_deg, c.i, 1e-9);
        EXPECT_LT(angle_gap(e.right_ascension_deg, c.node), 1e-9);
        EXPECT_LT(angle_gap(e.argument_of_perigee_deg, c.perigee), 1e-7);
        EXPECT_LT(angle_gap(e.mean_anomaly_deg, c.mean_anomaly), 1e-7);
        double n = std::sqrt(wgs72::mu_km3_per_s2 / (c.a * c.a * c.a)) * 86400 / wgs72::two_pi;
        EXPECT_NEAR(e.mean_motion_rev_per_day, n, 1e-11);
    }
}

// Circular and equatorial orbits: the undefined angles are 0 and the
// position's angle goes to the next one, so the sum still places the
// satellite.
TEST(OsculatingElements, UndefinedAnglesAreZero) {
    auto [r, v] = state_of(42164, 0, 0, 0, 0, 75);
    tle::ElementSet e = orbit::osculating_elements({}, r, v);
    EXPECT_NEAR(e.inclination_deg, 0, 1e-9);
    EXPECT_EQ(e.right_ascension_deg, 0);
    EXPECT_EQ(e.argument_of_perigee_deg, 0);
    EXPECT_LT(angle_gap(e.mean_anomaly_deg, 75), 1e-9);
}

} // namespace
