#include "time/time_scales.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace time_scale;

TEST(TimeScales, GpsEpochAndAWeekIn2024) {
    EXPECT_EQ(gps_instant(0, 0), 315964800);
    Calendar start = calendar_of(315964800);
    EXPECT_EQ(start.year, 1980);
    EXPECT_EQ(start.month, 1);
    EXPECT_EQ(start.day, 6);
    EXPECT_EQ(start.weekday, 0);
    EXPECT_EQ(start.hour + start.minute + start.second, 0);
    TleEpoch e0 = tle_epoch_of(315964800);
    EXPECT_EQ(e0.epoch_year, 80);
    EXPECT_EQ(e0.epoch_day, 6.0);

    Instant t = gps_instant(2309, 405504);
    EXPECT_EQ(t, 1712853504);
    EXPECT_EQ(epoch_text(t), "Thu Apr 11 16:38:24 2024\n");
    EXPECT_EQ(date_time_text(t), "2024-04-11 16:38:24");
    EXPECT_EQ(date_time_text(t, 'T'), "2024-04-11T16:38:24");
    EXPECT_EQ(date_time_text(4102444800 - 1), "2099-12-31 23:59:59");
    TleEpoch e = tle_epoch_of(t);
    EXPECT_EQ(e.epoch_year, 24);
    EXPECT_NEAR(e.epoch_day, 102.693333333333, 1e-9);
}

TEST(TimeScales, YearBoundaries) {
    EXPECT_EQ(january_zero(2000), 946598400);
    TleEpoch noon = tle_epoch_of(978264000);  // 2000-12-31 12:00:00
    EXPECT_EQ(noon.epoch_year, 0);
    EXPECT_EQ(noon.epoch_day, 366.5);
    TleEpoch last = tle_epoch_of(946684799);  // 1999-12-31 23:59:59
    EXPECT_EQ(last.epoch_year, 99);
    EXPECT_NEAR(last.epoch_day, 365.99998843, 5e-9);
    // Five seconds into a year, less 13 s of offset, drops below day 1.
    TleEpoch early = tle_epoch_of(946684805);
    EXPECT_NEAR(utc_epoch_day(early.epoch_day, 13), 0.99990741, 5e-9);
    EXPECT_EQ(early.epoch_year, 0);
}

TEST(TimeScales, CalendarContinuesBeyond2038) {
    // The last week that a 10-bit week can reach from a clock of 2036.
    Instant t = gps_instant(resolve_week(1023, 2036), 604799);
    EXPECT_GT(t, 2147483647);
    EXPECT_EQ(epoch_text(t), "Sat Nov 20 23:59:59 2038\n");
    EXPECT_EQ(epoch_text(4102444800), "Fri Jan 01 00:00:00 2100\n");
    EXPECT_EQ(epoch_text(-86400), "Wed Dec 31 00:00:00 1969\n");
    TleEpoch e = tle_epoch_of(t);
    EXPECT_EQ(e.epoch_year, 38);
    EXPECT_NEAR(e.epoch_day, 324.99998843, 5e-9);
}

TEST(TimeScales, WeekRollover) {
    struct Case { int week, clock_year; long expected; };
    const Case cases[] = {
        {117, 2001, 1141}, {499, 2009, 1523}, {499, 2010, 2547}, {100, 2029, 100},
        {500, 1999, 500}, {500, 2000, 1524}, {1023, 2019, 2047}, {600, 2020, 2648},
        {1023, 2036, 3071}, {-3, 2000, 1021}, {1024, 2020, 3072}, {100, 1989, 100}, {600, 2037, 600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve_week(c.week, c.clock_year), c.expected) << c.week << " " << c.clock_year;
}

TEST(TimeScales, FullWeekOfTheClock) {
    // 1980-01-06 00:00:00 UTC (Unix 315964800) opens week 0; 2024-03-03
    // 00:00:00 (Unix 1709424000) opens week 2304, whose last second is
    // 2024-03-09 23:59:59.
    EXPECT_EQ(full_week_of_clock(315964800), 0);
    EXPECT_EQ(full_week_of_clock(315964800 + 604799), 0);
    EXPECT_EQ(full_week_of_clock(1709424000), 2304);
    EXPECT_EQ(full_week_of_clock(1709424000 + 604799), 2304);
    EXPECT_EQ(full_week_of_clock(1709424000 + 604800), 2305);
}

TEST(TimeScales, WeekNearAFullWeek) {
    struct Case { long week, reference, expected; };
    const Case cases[] = {
        {819, 1843, 1843},   // the 2015 almanac by its own full week
        {307, 1843, 1331},   // 512 before the reference, not 512 after it
        {306, 1843, 2354},   // 511 after it, not 513 before it
        {331, 1843, 1355},   // 488 before
        {0, 4095, 4096},     // past the last full week accepted
        {2146, 2146, 2146},  // a full week in the record is taken modulo 1024 too
        {-3, 1024, 1021},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve_week_near(c.week, c.reference), c.expected) << c.week << " " << c.reference;
}

} // namespace
