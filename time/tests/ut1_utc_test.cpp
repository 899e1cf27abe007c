#include "time/ut1_utc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace time_scale;

// Rows of the series around the leap second of 2016-12-31 23:59:60.
const std::vector<std::string> leap_rows = {
    "UPDATED 2025 Jun 04 13:10:27 UTC",
    "# y4 mm dd nnnnn +n.nnnnnn",
    "BEGIN OBSERVED",
    "2016 12 30 57752  0.082941  0.263562 -0.4069114  0.0008362 -0.099334 -0.009220  0.000052 -0.000172  36",
    "2016 12 31 57753  0.081440  0.263099 -0.4077697  0.0008920 -0.098958 -0.009327  0.000106 -0.000192  36",
    "2017 01 01 57754  0.080549  0.263128  0.5912870  0.0009962 -0.098775 -0.009335  0.000120 -0.000168  37",
    "END OBSERVED",
    "",
    "BEGIN PREDICTED",
    "2017 01 02 57755  0.080338  0.263580  0.5902172  0.0011525 -0.098837 -0.009264  0.000107 -0.000135  37",
    "END PREDICTED",
};

EopSeries parsed(const std::vector<std::string>& lines) {
    auto result = parse_eop_series(lines);
    if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
    return std::get<EopSeries>(result);
}

TEST(Ut1Utc, ReadsTheRowsOfBothBlocks) {
    EopSeries s = parsed(leap_rows);
    ASSERT_EQ(s.days.size(), 4u);
    EXPECT_EQ(s.updated, "2025 Jun 04 13:10:27 UTC");
    EXPECT_EQ(s.days[0].mjd, 57752);
    EXPECT_DOUBLE_EQ(s.days[2].ut1_utc_s, 0.5912870);
    EXPECT_EQ(s.days[2].tai_utc_s, 37);
    EXPECT_FALSE(s.days[2].predicted);
    EXPECT_TRUE(s.days[3].predicted);
}

TEST(Ut1Utc, InterpolatesAcrossALeapSecondWithoutTheJump) {
    EopSeries s = parsed(leap_rows);
    // At the days themselves: the rows.
    EXPECT_NEAR(*series_ut1_utc_at(s, 57752.0), -0.4069114, 1e-12);
    EXPECT_NEAR(*series_ut1_utc_at(s, 57754.0), 0.5912870, 1e-12);
    // Noon of the last day before the leap: UT1-TAI runs on smoothly
    // (-36.4077697 to -36.408713), so UT1-UTC is half-way between -0.4077697
    // and -0.408713, not half-way towards +0.59.
    EXPECT_NEAR(*series_ut1_utc_at(s, 57753.5), -0.40824135, 1e-9);
    // After the leap the new day's TAI-UTC holds.
    EXPECT_NEAR(*series_ut1_utc_at(s, 57754.5), 0.5907521, 1e-9);
    // Outside the series there is no value.
    EXPECT_FALSE(series_ut1_utc_at(s, 57751.99));
    EXPECT_FALSE(series_ut1_utc_at(s, 57755.01));
}

TEST(Ut1Utc, RefusesMalformedSeriesWithTheLine) {
    struct Case { std::vector<std::string> lines; const char* why; };
    const std::string row = "2016 12 30 57752  0.082941  0.263562 -0.4069114  0.0008362 -0.099334 -0.009220  0.000052 -0.000172  36";
    const Case cases[] = {
        {{"BEGIN OBSERVED", "2016 12 30 57752  0.082941  0.263562 -0.4069114", "END OBSERVED"}, "line 2: not a row"},
        {{"BEGIN OBSERVED", row, row, "END OBSERVED"}, "line 3: a day out of order"},
        {{"BEGIN OBSERVED", row}, "the last block does not end"},
        {{"BEGIN OBSERVED", "END OBSERVED"}, "no rows of days"},
        {{"END OBSERVED"}, "line 1: a block ends"},
        // A UT1-UTC of 1.4 s is none the leap seconds would allow.
        {{"BEGIN OBSERVED", "2016 12 30 57752  0.082941  0.263562 -1.4069114  0.0008362 -0.099334 -0.009220  0.000052 -0.000172  36", "END OBSERVED"}, "line 2: not a row"},
    };
    for (const Case& c : cases) {
        auto result = parse_eop_series(c.lines);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.why;
        EXPECT_TRUE(std::get<std::string>(result).starts_with(c.why)) << std::get<std::string>(result);
    }
}

TEST(Ut1Utc, InstalledSeriesGivesTheDaysOfTheTruthFiles) {
    auto read = read_eop_series(EOP_SERIES_PATH);
    ASSERT_TRUE(std::holds_alternative<EopSeries>(read)) << std::get<std::string>(read);
    const EopSeries& s = std::get<EopSeries>(read);
    EXPECT_EQ(s.days.front().mjd, 37665);  // 1962-01-01
    EXPECT_EQ(s.days.back().mjd, 60830 + 181);  // 2025-12-02
    // 2020-06-25 12:00 UTC, between -0.2426398 and -0.2418807.
    EXPECT_NEAR(*series_ut1_utc_at(s, 59025.5), -0.24226, 1e-5);
}

TEST(Ut1Utc, TheInputComesFirstThenTheOptionThenTheSeries) {
    Ut1Setting setting;
    setting.series = parsed(leap_rows);
    setting.series_name = "/x/EOP-All.txt";
    std::vector<Ut1Record> glonass = {{57752.0, -0.25, 0, "the GLONASS almanac's B1 and B2"}};

    EXPECT_EQ(choose_ut1_utc(setting, {}, 57752.0).origin, Ut1Origin::series);
    EXPECT_EQ(choose_ut1_utc(setting, {}, 57752.0).from, "the IERS series /x/EOP-All.txt");
    // Past the series' end: nothing but 0.
    Ut1Utc none = choose_ut1_utc(setting, {}, 60000.0);
    EXPECT_EQ(none.origin, Ut1Origin::none);
    EXPECT_EQ(none.seconds, 0);

    setting.option_s = 0.3;
    EXPECT_EQ(choose_ut1_utc(setting, {}, 57752.0).seconds, 0.3);
    EXPECT_EQ(choose_ut1_utc(setting, {}, 57752.0).origin, Ut1Origin::option);
    EXPECT_EQ(choose_ut1_utc(setting, glonass, 57752.0).seconds, -0.25);
    // An input's record too far from the instant gives way to the option.
    EXPECT_EQ(choose_ut1_utc(setting, glonass, 57752.0 + 8).origin, Ut1Origin::option);
}

TEST(Ut1Utc, SeriesIsLookedForInTheUsersFolderFirst) {
    auto paths = eop_series_paths("/home/u/.data", "/home/u", "/opt/k/bin/kelbrin");
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "/home/u/.data/gps-almanac-tle/EOP-All.txt");
    EXPECT_EQ(paths[1], "/etc/gps-almanac-tle/EOP-All.txt");
    EXPECT_EQ(paths[2], "/opt/k/share/gps-almanac-tle/EOP-All.txt");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    EXPECT_EQ(eop_series_paths("rel", "/home/u", "")[0], "/home/u/.local/share/gps-almanac-tle/EOP-All.txt");
}

TEST(Ut1Utc, GlonassAlmanacValueDriftsFromItsDay) {
    EXPECT_DOUBLE_EQ(glonass_ut1_utc_s(-0.2427, -0.0008, 0.5), -0.2431);
}

} // namespace

namespace {

TEST(Ut1Utc, InputRecordNearestInTimeDriftsToTheInstant) {
    using namespace time_scale;
    std::vector<Ut1Record> records = {{59024.0, -0.2436, 0.001, "day one"}, {59025.0, -0.2426, 0.0008, "day two"}};
    auto v = input_ut1_utc(records, 59025.5);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->seconds, -0.2426 + 0.0004);
    EXPECT_EQ(v->from, "day two");
    EXPECT_EQ(v->origin, Ut1Origin::input);
    EXPECT_FALSE(input_ut1_utc(records, 59025.0 + ut1_record_reach_days + 0.01));
    EXPECT_FALSE(input_ut1_utc({}, 59025.0));
}

} // namespace
