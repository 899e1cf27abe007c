#include "sky/look.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
    sky::Site site;
    std::array<double, 3> offset_km;  // Earth-fixed, from the site
    double azimuth_deg, elevation_deg;
};

TEST(Look, AzimuthRunsClockwiseFromNorthAndElevationFromTheHorizon) {
    // On the equator at 0 E: east is +y, north +z, up +x. At 90 E: east is -x.
    const Case cases[] = {
        {{0, 0, 0}, {0, 100, 0}, 90, 0},   {{0, 0, 0}, {0, 0, 100}, 0, 0},   {{0, 0, 0}, {0, -100, 0}, 270, 0},
        {{0, 0, 0}, {0, 0, -100}, 180, 0}, {{0, 0, 0}, {100, 0, 100}, 0, 45}, {{0, 0, 0}, {-100, 100, 0}, 90, -45},
        {{0, 90, 0}, {-100, 0, 0}, 90, 0}, {{0, 90, 0}, {0, 100, 0}, 0, 90},
    };
    for (const Case& c : cases) {
        sky::Topocentre topocentre(c.site);
        auto target = topocentre.ecef_km();
        for (int k = 0; k < 3; ++k) target[k] += c.offset_km[k];
        sky::Look look = topocentre.look_at(target);
        if (c.elevation_deg != 90) {
            EXPECT_NEAR(look.azimuth_deg, c.azimuth_deg, 1e-9);
        }
        EXPECT_NEAR(look.elevation_deg, c.elevation_deg, 1e-9);
        EXPECT_GE(look.azimuth_deg, 0);
        EXPECT_LT(look.azimuth_deg, 360);
    }
}

TEST(Look, UpFollowsTheEllipsoidsNormalNotTheCentre) {
    // At 45 N a point straight above along the normal is at 90 degrees; along
    // the geocentric radius it leans to the south by the 0.19 degree between
    // geodetic and geocentric latitude.
    sky::Topocentre topocentre({45, 0, 0});
    auto site = topocentre.ecef_km();
    double scale = 20000.0 / std::hypot(site[0], site[2]);
    sky::Look look = topocentre.look_at({site[0] * (1 + scale), 0, site[2] * (1 + scale)});
    EXPECT_NEAR(look.azimuth_deg, 180, 1e-6);
    EXPECT_GT(90 - look.elevation_deg, 0.19);
    EXPECT_LT(90 - look.elevation_deg, 0.2);
    EXPECT_NEAR(look.range_km, 20000.0, 1e-6);
}

} // namespace
