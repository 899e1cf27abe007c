#include "orbit/frames.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(Frames, GreenwichMeanSiderealAngle) {
    // 1992 August 20, 12:14:00 UT1: 152.578787886 degrees (Vallado,
    // Fundamentals of Astrodynamics and Applications, example 3-5).
    double jd = 2448854.5 + (12 + 14 / 60.0) / 24;
    EXPECT_NEAR(orbit::gmst_rad(jd) * 180 / std::numbers::pi, 152.578787886, 1e-6);
    // J2000.0 and a negative angle folded into [0, 360).
    EXPECT_NEAR(orbit::gmst_rad(2451545.0) * 180 / std::numbers::pi, 280.46061837, 1e-6);
    EXPECT_NEAR(orbit::gmst_rad(2415020.3) * 180 / std::numbers::pi, 27.98664686, 1e-6);
}

TEST(Frames, EarthFixedAndTemeTurnByTheAngle) {
    // At an angle of 90 degrees the Greenwich meridian points along TEME y.
    auto teme = orbit::teme_from_ecef({7000, 0, 100}, std::numbers::pi / 2);
    EXPECT_NEAR(teme[0], 0, 1e-9);
    EXPECT_NEAR(teme[1], 7000, 1e-9);
    EXPECT_EQ(teme[2], 100);
    auto back = orbit::ecef_from_teme(orbit::teme_from_ecef({1, 2, 3}, 1.234), 1.234);
    EXPECT_NEAR(back[0], 1, 1e-15);
    EXPECT_NEAR(back[1], 2, 1e-15);
    EXPECT_NEAR(back[2], 3, 1e-15);
}

} // namespace
