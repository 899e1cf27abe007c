#include "sky/dop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

sky::LineOfSight toward(char system, double azimuth_deg, double elevation_deg, double range_km = 20000) {
    double a = azimuth_deg * std::numbers::pi / 180, e = elevation_deg * std::numbers::pi / 180;
    return {system, {range_km * std::cos(e) * std::sin(a), range_km * std::cos(e) * std::cos(a), range_km * std::sin(e)}};
}

TEST(Dop, OneOverheadAndThreeOnTheHorizonGiveTheTextbookValues) {
    // H^T H is diag(3/2, 3/2, 1) with the clock coupled to up: PDOP^2 = 8/3,
    // HDOP^2 = VDOP^2 = 4/3, TDOP^2 = 1/3.
    auto dop = sky::dop_of({toward('G', 0, 90), toward('G', 0, 0), toward('G', 120, 0, 25000), toward('G', 240, 0)});
    ASSERT_TRUE(dop);
    EXPECT_NEAR(dop->pdop, std::sqrt(8.0 / 3), 1e-12);
    EXPECT_NEAR(dop->hdop, std::sqrt(4.0 / 3), 1e-12);
    EXPECT_NEAR(dop->vdop, std::sqrt(4.0 / 3), 1e-12);
    EXPECT_NEAR(dop->tdop, std::sqrt(1.0 / 3), 1e-12);
    EXPECT_NEAR(dop->gdop, std::sqrt(3.0), 1e-12);
}

TEST(Dop, EachSystemHasItsClockAndTdopIsTheFirstInOrder) {
    // Oracle: numpy's inverse of H^T H for these seven lines of sight.
    std::vector<sky::LineOfSight> seen{toward('R', 30, 20), toward('G', 0, 90),  toward('G', 0, 10),
                                       toward('R', 200, 40), toward('G', 120, 30), toward('G', 240, 15),
                                       toward('R', 300, 60)};
    auto dop = sky::dop_of(seen);
    ASSERT_TRUE(dop);
    EXPECT_NEAR(dop->pdop, 1.7652725803494465, 1e-12);
    EXPECT_NEAR(dop->hdop, 1.0448811732294485, 1e-12);
    EXPECT_NEAR(dop->vdop, 1.4228178438451788, 1e-12);
    EXPECT_NEAR(dop->tdop, 0.8539863746593608, 1e-12);  // GPS's clock, though GLONASS comes first in the list
    EXPECT_NEAR(dop->gdop, 1.9609895489363096, 1e-12);
    // Without GPS, GLONASS's clock is TDOP.
    for (auto& s : seen) s.system = s.system == 'G' ? 'E' : 'G';
    for (auto& s : seen) s.system = s.system == 'G' ? 'R' : s.system;
    auto swapped = sky::dop_of(seen);
    ASSERT_TRUE(swapped);
    EXPECT_NEAR(swapped->tdop, 1.079254880216546, 1e-12);
}

TEST(Dop, NoSolutionWithFewerSatellitesThanUnknownsOrInOnePlane) {
    EXPECT_FALSE(sky::dop_of({}));
    EXPECT_FALSE(sky::dop_of({toward('G', 0, 90), toward('G', 0, 0), toward('G', 120, 0)}));
    // Four satellites, two systems: five unknowns.
    EXPECT_FALSE(sky::dop_of({toward('G', 0, 90), toward('G', 0, 0), toward('E', 120, 0), toward('E', 240, 0)}));
    // All on one cone around up: position and clock cannot be told apart.
    EXPECT_FALSE(sky::dop_of({toward('G', 0, 30), toward('G', 90, 30), toward('G', 180, 30), toward('G', 270, 30)}));
}

} // namespace
