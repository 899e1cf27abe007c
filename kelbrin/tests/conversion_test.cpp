#include "kelbrin/record_conversion.h"
#include "kelbrin/tle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace kelbrin;

RecordValues worked_example() {
    RecordValues v;
    v.prn = 7;
    v.eccentricity = 0.5123456789E-002;
    v.time_of_applicability = 405504.0000;
    v.inclination = 0.9612345678;
    v.sqrt_a = 5153.654300;
    v.right_ascension_at_toa = 0.2345678901E+001;
    v.argument_of_perigee = 0.8765432100;
    v.mean_anomaly = -0.2468013579E+001;
    v.week = 261;
    return v;
}

OffsetSetting file_offset(int seconds) {
    OffsetSetting o;
    o.from_model = false;
    o.seconds = static_cast<std::int16_t>(seconds);
    return o;
}

TEST(Conversion, WorkedExampleWithTheLeapSecondTable) {
    Conversion c = convert_values(worked_example(), 2024, OffsetSetting{});
    const ElementSet& s = c.set;
    EXPECT_EQ(c.problem, ConversionProblem::none);
    EXPECT_EQ(s.prn, 7);
    EXPECT_EQ(c.week_as_read, 261);
    EXPECT_EQ(s.week, 2309);
    EXPECT_EQ(s.toa_seconds, 405504);
    EXPECT_EQ(c.instant, 1712853504);
    EXPECT_EQ(s.epoch_year, 24);
    EXPECT_EQ(c.gps_utc_offset, 18.0);
    EXPECT_EQ(c.listed_gps_utc_offset, 18);
    EXPECT_NEAR(s.epoch_day, 102.69312500, 5e-9);
    EXPECT_NEAR(s.inclination, 55.07468385, 5e-9);
    EXPECT_NEAR(s.right_ascension, 330.08289243, 5e-8);
    EXPECT_NEAR(s.eccentricity_e7, 51234.56789, 1e-7);
    EXPECT_NEAR(s.argument_of_perigee, 50.22222649, 5e-9);
    EXPECT_NEAR(s.mean_anomaly, 218.59323816, 5e-9);
    EXPECT_NEAR(s.mean_motion, 2.00565829, 5e-9);

    EXPECT_EQ(element_set_lines(s, XrefTable{}),
              "GPS PRN=07\n"
              "1 00007U 00  0  0 24102.69312500  .00000000  00000-0  00000-0 0  0005\n"
              "2 00007  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00008\n");
}

TEST(Conversion, WorkedExampleWithAnOffsetFileAndACrossReference) {
    Conversion c = convert_values(worked_example(), 2024, file_offset(18));
    EXPECT_NEAR(c.set.epoch_day, 102.69312500, 5e-9);
    EXPECT_NEAR(c.set.right_ascension, 330.08289243, 5e-8);
    EXPECT_EQ(c.gps_utc_offset, 18.0);
    // A file's offset wins even where the table disagrees.
    Conversion thirteen = convert_values(worked_example(), 2024, file_offset(13));
    EXPECT_EQ(thirteen.gps_utc_offset, 13.0);
    EXPECT_EQ(thirteen.listed_gps_utc_offset, 18);
    XrefTable xref;
    xref[7] = SatelliteXref{12345, " 12345U 98765B"};
    std::string lines = element_set_lines(c.set, xref);
    EXPECT_EQ(lines,
              "GPS PRN=07\n"
              "1 12345U 98765B   24102.69312500  .00000000  00000-0  00000-0 0  0008\n"
              "2 12345  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00006\n");
    // An entry whose catalogue number is 0 is no entry.
    xref[7].catalogue_number = 0;
    EXPECT_EQ(element_set_lines(c.set, xref).substr(11, 8), "1 00007U");
}

TEST(Conversion, AngleRulesAndTruncatedTime) {
    RecordValues v = worked_example();
    v.mean_anomaly = -0.1;
    v.inclination = 7.0;
    v.time_of_applicability = 405504.9;
    Conversion c = convert_values(v, 2024, OffsetSetting{});
    EXPECT_NEAR(c.set.mean_anomaly, 354.27042205, 5e-9);
    EXPECT_NEAR(c.set.inclination, 401.07045654, 5e-9);
    EXPECT_EQ(c.set.toa_seconds, 405504);
}

TEST(Conversion, RecordsWithoutAFiniteElementAreRefused) {
    struct Case { const char* what; double RecordValues::*field; double value; ConversionProblem problem; };
    const Case cases[] = {
        {"zero SQRT(A)", &RecordValues::sqrt_a, 0.0, ConversionProblem::bad_sqrt_a},
        {"tiny SQRT(A)", &RecordValues::sqrt_a, 1e-120, ConversionProblem::bad_sqrt_a},
        {"huge eccentricity", &RecordValues::eccentricity, 1e305, ConversionProblem::out_of_range},
        {"infinite inclination", &RecordValues::inclination, HUGE_VAL, ConversionProblem::out_of_range},
        {"huge node", &RecordValues::right_ascension_at_toa, 1e307, ConversionProblem::out_of_range},
        {"time beyond 32 bits", &RecordValues::time_of_applicability, 3e9, ConversionProblem::out_of_range},
    };
    for (const Case& c : cases) {
        RecordValues v = worked_example();
        v.*c.field = c.value;
        EXPECT_EQ(convert_values(v, 2024, OffsetSetting{}).problem, c.problem) << c.what;
    }
    RecordValues far = worked_example();
    far.week = 100000;
    EXPECT_EQ(convert_values(far, 2024, OffsetSetting{}).problem, ConversionProblem::out_of_range);
    far.week = -5000;  // 1923
    EXPECT_EQ(convert_values(far, 2024, OffsetSetting{}).problem, ConversionProblem::out_of_range);
    // Weeks that land in 2039..2056 still convert: the calendar runs on.
    far.week = 1100;  // full week 3148, in 2040
    EXPECT_EQ(convert_values(far, 2030, OffsetSetting{}).problem, ConversionProblem::none);
    EXPECT_EQ(convert_values(far, 2030, OffsetSetting{}).set.epoch_year, 40);
}

TEST(TleWriter, ChecksumRule) {
    std::string line = "1 00007U 00  0  0 24102.69298490  .00000000  00000-0  00000-0 0  000";
    append_tle_checksum(line);
    EXPECT_EQ(line.substr(68), "6\n");
    // Only the first 68 characters count.
    std::string longer = std::string(68, '0') + "999";
    append_tle_checksum(longer);
    EXPECT_EQ(longer.substr(71), "0\n");
}

TEST(TleWriter, WideValuesLengthenTheLineAndKeepItWhole) {
    Conversion c = convert_values(worked_example(), 2024, OffsetSetting{});
    ElementSet s = c.set;
    s.right_ascension = 360.0;
    std::string lines = element_set_lines(s, XrefTable{});
    EXPECT_NE(lines.find(" 360.0000 "), std::string::npos);

    s.inclination = 1e40;
    s.prn = -3;
    lines = element_set_lines(s, XrefTable{});
    std::size_t second = lines.find("\n2 ") + 1;
    std::string line2 = lines.substr(second, lines.size() - second - 1);
    EXPECT_GT(line2.size(), 80u);
    EXPECT_EQ(line2.substr(0, 8), "2 -0003 ");
    EXPECT_NE(line2.find(" 0000"), std::string::npos);
    EXPECT_EQ(lines.substr(0, 11), "GPS PRN=-3\n");
}

} // namespace
