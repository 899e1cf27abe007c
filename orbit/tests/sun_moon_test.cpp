// The low-precision Sun and Moon against the worked examples of Meeus,
// "Astronomical Algorithms" (2nd ed. 1998): example 25.a (the Sun on
// 1992-10-13 0h TD) and example 47.a (the Moon on 1992-04-12 0h TD), whose
// apparent right ascension and declination differ from the mean of date by
// nutation and aberration (under 0.01 degree).
#include "orbit/sun_moon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct Spherical {
    double right_ascension_deg, declination_deg, distance_km;
};

Spherical spherical(const std::array<double, 3>& p) {
    double r = std::hypot(p[0], p[1], p[2]);
    double ra = std::atan2(p[1], p[0]) * 180 / std::numbers::pi;
    return {ra < 0 ? ra + 360 : ra, std::asin(p[2] / r) * 180 / std::numbers::pi, r};
}

// Julian centuries of TT since J2000 of a Julian date (TD).
double centuries(double julian_date) { return (julian_date - 2451545.0) / 36525; }

TEST(SunMoon, AgreeWithPublishedPositions) {
    struct Case {
        const char* what;
        std::array<double, 3> (*position)(double);
        double julian_date;
        Spherical published;
        double angle_tolerance_deg, distance_tolerance_km;
    };
    const Case cases[] = {
        // Meeus 25.a: alpha 13h13m31.4s, delta -7 47' 06", R 0.99760775 au.
        {"Sun", orbit::sun_position_mod_km, 2448908.5, {198.38083, -7.78507, 0.99760775 * 149597870.7}, 0.05, 2e4},
        // Meeus 47.a: alpha 134.688470, delta 13.768368, distance 368409.7 km.
        {"Moon", orbit::moon_position_mod_km, 2448724.5, {134.688470, 13.768368, 368409.7}, 0.1, 200},
    };
    for (const Case& c : cases) {
        Spherical got = spherical(c.position(centuries(c.julian_date)));
        EXPECT_NEAR(got.right_ascension_deg, c.published.right_ascension_deg, c.angle_tolerance_deg) << c.what;
        EXPECT_NEAR(got.declination_deg, c.published.declination_deg, c.angle_tolerance_deg) << c.what;
        EXPECT_NEAR(got.distance_km, c.published.distance_km, c.distance_tolerance_km) << c.what;
    }
}

TEST(SunMoon, TerrestrialTimeOfGpsTime) {
    // J2000.0 is 2000-01-01 12:00 TT = 11:58:55.816 UTC = 11:59:08.816 GPS
    // (GPS-UTC 13 s): GPS week 1042, 561548.816 s into it.
    EXPECT_NEAR(orbit::julian_centuries_tt(1042 * 604800.0 + 6 * 86400 + 43148.816), 0, 1e-12);
}

} // namespace
