/*
 * Tests the conversion between geodetic sites and Earth-fixed kilometres on WGS84. The tests check
 * the axis points, then check that each sample site survives a round trip, including one south of
 * sea level and one near a pole.
 */
#include "sky/site.h"

#include <gtest/gtest.h>

namespace {

TEST(Site, EquatorAndPoleLieOnTheEllipsoidsAxes) {
    auto on_equator = sky::ecef_km_of_site({0, 0, 0});
    EXPECT_NEAR(on_equator[0], 6378.137, 1e-9);
    EXPECT_NEAR(on_equator[1], 0, 1e-9);
    EXPECT_NEAR(on_equator[2], 0, 1e-9);
    // The semi-minor axis b = a (1 - f) of WGS84: 6356.7523142 km.
    auto north_pole = sky::ecef_km_of_site({90, 0, 1000});
    // At the pole the normal is +z, so the 1000 m height adds exactly 1 km to z.
    EXPECT_NEAR(north_pole[2], 6356.7523142 + 1.0, 1e-6);
    auto east = sky::ecef_km_of_site({0, 90, 0});
    EXPECT_NEAR(east[1], 6378.137, 1e-9);
    EXPECT_NEAR(east[0], 0, 1e-9);
}

TEST(Site, GeodeticAndEarthFixedAgreeBothWays) {
    for (sky::Site site : {sky::Site{48.8566, 2.3522, 35}, sky::Site{-33.9, 151.2, 50}, sky::Site{78.2, 15.6, 480},
                           sky::Site{0.1, -78.5, 2800}, sky::Site{-89.99, -120, -400}}) {
        sky::Site back = sky::site_of_ecef_km(sky::ecef_km_of_site(site));
        EXPECT_NEAR(back.latitude_deg, site.latitude_deg, 1e-9);
        EXPECT_NEAR(back.longitude_deg, site.longitude_deg, 1e-9);
        EXPECT_NEAR(back.height_m, site.height_m, 1e-4);
    }
}

} // namespace
