#include "time/leap_seconds.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

namespace {

using namespace time_scale;

constexpr Instant june_30_1981 = 362707200;
constexpr Instant july_1_1981 = 362793600;
constexpr Instant december_31_2016 = 1483142400;
constexpr Instant january_1_2017 = 1483228800;

// The head and tail of the IERS list as tzdata ships it.
constexpr const char* list_text =
    "#\tleap-seconds.list\n"
    "#$\t 3676924800\n"
    "#@\t3911846400\n"
    "2272060800\t10\t# 1 Jan 1972\n"
    "2524521600\t19\t# 1 Jan 1980\n"
    "2571782400\t20\t# 1 Jul 1981\n"
    "2603318400\t21\t# 1 Jul 1982\n"
    "3644697600\t36\t# 1 Jul 2015\n"
    "3692217600\t37\t# 1 Jan 2017\n"
    "#h\t16edd0f0 3f3a3e0d 1a4b2dcc 2e5a0f1e 7b3c1a41\n";

void expect_boundaries(const LeapSecondTable& table, const char* source) {
    struct Case { Instant at; int expected; };
    const Case cases[] = {
        {315964800, 0},                    // the GPS epoch
        {june_30_1981, 0},
        // Leap second k counts from its date's 00:00:00 UTC, which is
        // k seconds later on the GPS scale.
        {july_1_1981, 0},
        {july_1_1981 + 1, 1},
        {december_31_2016, 17},
        {january_1_2017, 17},
        {january_1_2017 + 17, 17},
        {january_1_2017 + 18, 18},
        {2000000000, 18},                  // 2033: the last entry stays in force
    };
    for (const Case& c : cases) EXPECT_EQ(gps_minus_utc_at(table, c.at), c.expected) << source << " at " << c.at;
}

TEST(LeapSeconds, CountAtTheBoundariesFromTheBuiltInTable) {
    EXPECT_EQ(built_in_leap_seconds().size(), 18u);
    expect_boundaries(built_in_leap_seconds(), "built-in");
}

// Read on the UTC scale (GLONASS records are dated in UTC), a leap second
// counts from 00:00:00 UTC of its date itself.
TEST(LeapSeconds, CountOnTheUtcScale) {
    const LeapSecondTable& table = built_in_leap_seconds();
    EXPECT_EQ(gps_minus_utc_at_utc(table, 315964800), 0);
    EXPECT_EQ(gps_minus_utc_at_utc(table, july_1_1981 - 1), 0);
    EXPECT_EQ(gps_minus_utc_at_utc(table, july_1_1981), 1);
    EXPECT_EQ(gps_minus_utc_at_utc(table, january_1_2017 - 1), 17);
    EXPECT_EQ(gps_minus_utc_at_utc(table, january_1_2017), 18);
    EXPECT_EQ(gps_minus_utc_at_utc(table, 1351641600), 16);  // 2012-10-31
}

TEST(LeapSeconds, CountAtTheBoundariesFromAList) {
    auto table = parse_leap_seconds_list(list_text);
    ASSERT_TRUE(table.has_value());
    expect_boundaries(*table, "list");
    // Before the GPS epoch the count is never negative.
    EXPECT_EQ(gps_minus_utc_at(*table, 100000000), 0);
}

TEST(LeapSeconds, TextsThatAreNoListAreRefused) {
    const char* const texts[] = {
        "",
        "# only comments\n",
        "2571782400\t20\n2524521600\t19\n",   // not rising
        "2571782400\ttwenty\n",
        "2571782400\t20\textra\n",
        "2571782400\n",
        "<html>not found</html>\n",
    };
    for (const char* text : texts) EXPECT_FALSE(parse_leap_seconds_list(text).has_value()) << text;
}

class LeapSecondFile : public test_support::ScratchDirectoryTest {};

TEST_F(LeapSecondFile, AMissingOrDamagedListFallsBackToTheBuiltInTable) {
    EXPECT_EQ(load_leap_seconds("no-such-list").size(), built_in_leap_seconds().size());
    put("damaged.list", "garbage\n");
    EXPECT_EQ(load_leap_seconds("damaged.list").size(), built_in_leap_seconds().size());
    put("short.list", "2524521600 19\n3692217600 37\n");
    LeapSecondTable table = load_leap_seconds("short.list");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(gps_minus_utc_at(table, january_1_2017 + 18), 18);
    EXPECT_EQ(gps_minus_utc_at(table, january_1_2017 + 17), 0);
}

TEST(LeapSeconds, TheSystemListAgreesWithTheBuiltInTableSince1980) {
    LeapSecondTable system = load_leap_seconds();
    for (const LeapSecond& leap : built_in_leap_seconds()) {
        Instant utc_midnight_on_gps_scale = leap.effective + leap.gps_minus_utc;
        EXPECT_EQ(gps_minus_utc_at(system, utc_midnight_on_gps_scale), leap.gps_minus_utc);
        EXPECT_EQ(gps_minus_utc_at(system, utc_midnight_on_gps_scale - 1), leap.gps_minus_utc - 1);
    }
}

} // namespace
