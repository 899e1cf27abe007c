/*
 * Tests the site text parser and its range check, the site read from an NMEA GGA sentence, and the
 * reading of three-line element sets with and without their name line.
 */
#include "gnss-sky/input_sets.h"
#include "gnss-sky/options.h"
#include "sky/site_text.h"
#include "gnss-sky/site_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SiteOption, ReadsTwoOrThreeNumbersAndNamesWhatIsOutOfRange) {
    auto site = sky::parse_site("52.1,-4.25,35");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->latitude_deg, 52.1);
    EXPECT_EQ(site->longitude_deg, -4.25);
    EXPECT_EQ(site->height_m, 35);
    EXPECT_EQ(sky::parse_site("0,0")->height_m, 0);
    // Each of these is refused: one number, four numbers, an empty field, a word, a trailing
    // comma, and the empty string.
    for (const char* bad : {"52", "52,4,3,2", "52,,4", "north,4", "52,4,", ""})
        EXPECT_FALSE(sky::parse_site(bad)) << bad;
    struct {
        sky::Site site;
        const char* part;
    } cases[] = {{{90.01, 0, 0}, "latitude"}, {{-90.5, 0, 0}, "latitude"}, {{0, 180.5, 0}, "longitude"},
                 {{0, -181, 0}, "longitude"}, {{0, 0, -501}, "height"},     {{0, 0, 10001}, "height"}};
    for (auto c : cases) EXPECT_NE(sky::site_problem(c.site).find(c.part), std::string::npos);
    // The bounds themselves are accepted: latitude ±90, longitude ±180, height from -500 to 10000
    // m.
    EXPECT_EQ(sky::site_problem({-90, 180, 10000}), "");
    EXPECT_EQ(sky::site_problem({90, -180, -500}), "");
}

TEST(SiteFile, GgaGivesTheHeightAboveTheEllipsoid) {
    auto site = gnss_sky::site_of_gga("$GPGGA,123519,4807.038,N,01131.000,W,1,08,0.9,545.4,M,46.9,M,,*47");
    ASSERT_TRUE(site);
    // 4807.038 is degrees then minutes, so 48 plus 7.038/60; the W hemisphere makes the longitude
    // negative.
    EXPECT_NEAR(site->latitude_deg, 48 + 7.038 / 60, 1e-12);
    EXPECT_NEAR(site->longitude_deg, -(11 + 31.0 / 60), 1e-12);
    // The antenna altitude plus the geoid separation gives the ellipsoid height: 545.4 + 46.9 =
    // 592.3 m.
    EXPECT_NEAR(site->height_m, 545.4 + 46.9, 1e-9);
    // No fix (quality 0), or no position.
    EXPECT_FALSE(gnss_sky::site_of_gga("$GNGGA,123519,4807.038,N,01131.000,E,0,00,,,M,,M,,*47"));
    EXPECT_FALSE(gnss_sky::site_of_gga("$GNGGA,123519,,,,,1,08,0.9,545.4,M,46.9,M,,*47"));
    EXPECT_FALSE(gnss_sky::site_of_gga("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"));
}

TEST(InputSets, ThreeLineSetsWithTheirNamesOrWithout) {
    // The first set has a name line and CRLF endings, the second no name and LF endings; the last
    // line of other text gives no third set and fails nothing.
    std::string text = "GPS PRN=13\r\n"
                       "1 24876U 97035A   16069.88716163  .00000027  00000-0  00000+0 0  9991\r\n"
                       "2 24876  55.6929 245.4068 0044170 114.9775 245.4595  2.00562510136515\r\n"
                       "1 25933U 99055A   16070.57910046  .00000008  00000-0  00000+0 0  9993\n"
                       "2 25933  51.3309  97.9939 0159849  86.2699 338.7643  2.00564830120349\n"
                       "a line of something else\n";
    auto sets = gnss_sky::read_three_line_sets(text);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "GPS PRN=13");
    EXPECT_EQ(sets[0].catalogue_number, 24876);
    EXPECT_EQ(sets[1].name, "");
    // A name followed by element lines that do not read gives no set at all, not a set with empty
    // values.
    EXPECT_TRUE(gnss_sky::read_three_line_sets("GPS PRN=13\n1 24876U broken\n2 24876 broken\n").empty());
}

} // namespace
