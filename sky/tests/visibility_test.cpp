#include "sky/visibility.h"

#include <gtest/gtest.h>

namespace {

// Tests the piecewise-linear horizon, the limit formed from mask and horizon, and read_horizon.
// For read_horizon the tests cover the lines it accepts and the line number and reason it reports
// for the first bad one.
TEST(Horizon, JoinsItsPointsLinearlyAllTheWayRoundThroughNorth) {
    // The points are deliberately unsorted, and the constructor orders them by azimuth.
    sky::Horizon horizon({{90, 10}, {350, 30}, {10, 20}, {180, 0}});
    struct {
        double azimuth, elevation;
    } cases[] = {{10, 20}, {50, 15}, {135, 5}, {265, 15}, {350, 30}, {0, 25}, {360, 25}, {-5, 27.5}, {5, 22.5}};
    for (auto c : cases) EXPECT_NEAR(horizon.elevation_at(c.azimuth), c.elevation, 1e-12) << c.azimuth;
    EXPECT_EQ(sky::Horizon().elevation_at(123), 0);
    EXPECT_EQ(sky::Horizon({{200, 7}}).elevation_at(10), 7);
}

TEST(Visibility, TheHigherOfMaskAndHorizonIsTheLimit) {
    sky::Visibility visibility{10, sky::Horizon({{0, 0}, {90, 40}, {180, 0}, {270, 0}})};
    EXPECT_NEAR(visibility.limit_deg(90), 40, 1e-12);
    // At 270 the horizon is 0, so the mask of 10 is the limit.
    EXPECT_NEAR(visibility.limit_deg(270), 10, 1e-12);
    sky::Look look;
    // Azimuth 45 is halfway from 0 (0) to 90 (40), giving a horizon of 20.
    look.azimuth_deg = 45;  // horizon at 20 there
    look.elevation_deg = 19.9;
    EXPECT_FALSE(visibility.visible(look));
    look.elevation_deg = 20;
    // A look exactly at the limit counts as visible.
    EXPECT_TRUE(visibility.visible(look));
}

TEST(ReadHorizon, TakesNumbersCommentsAndBlankLines) {
    // After sorting, the +270 point is last, which is why index 3 holds −1.
    auto read = sky::read_horizon("# tree line\r\n0 5\n\n  90\t12.5  # house\n180,0\n+270 -1\n");
    ASSERT_TRUE(std::holds_alternative<sky::Horizon>(read));
    const auto& points = std::get<sky::Horizon>(read).points();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1].azimuth_deg, 90);
    EXPECT_EQ(points[1].elevation_deg, 12.5);
    EXPECT_EQ(points[3].elevation_deg, -1);
}

TEST(ReadHorizon, NamesTheFirstBadLine) {
    struct {
        const char* text;
        int line;
        const char* reason_part;
    } cases[] = {
        {"0 5\n90\n", 2, "azimuth elevation"},
        {"0 5\n90 5 7\n", 2, "azimuth elevation"},
        {"# x\n\nnorth 5\n", 3, "azimuth elevation"},
        {"361 5\n", 1, "azimuth"},
        {"10 5\n20 91\n", 2, "elevation"},
        {"10 nan\n", 1, "azimuth elevation"},
    };
    for (auto c : cases) {
        auto read = sky::read_horizon(c.text);
        ASSERT_TRUE(std::holds_alternative<sky::HorizonError>(read)) << c.text;
        const auto& error = std::get<sky::HorizonError>(read);
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.reason.find(c.reason_part), std::string::npos) << error.reason;
    }
}

} // namespace
