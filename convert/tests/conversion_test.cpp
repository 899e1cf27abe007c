#include "convert/record_conversion.h"
#include "kelbrin/tle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace convert;
using namespace kelbrin;
using namespace satellites;
using namespace time_scale;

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

TEST(TleWriter, LineOnePadsAnEarlyEpochDayWithAndWithoutACrossReference) {
    ElementSet s = convert_values(worked_example(), 2024, OffsetSetting{}).set;
    s.prn = 5;
    s.epoch_year = 9;
    s.epoch_day = 5.5;
    XrefTable xref;
    std::string plain = element_set_lines(s, xref);
    EXPECT_EQ(plain.substr(11, 70), "1 00005U 00  0  0 09005.50000000  .00000000  00000-0  00000-0 0  0007\n");
    xref[5] = SatelliteXref{12345, " 12345U 99001A"};
    std::string referred = element_set_lines(s, xref);
    EXPECT_EQ(referred.substr(11, 70), "1 12345U 99001A   09005.50000000  .00000000  00000-0  00000-0 0  0006\n");
}

TEST(Conversion, AngleRulesAndTruncatedTime) {
    RecordValues v = worked_example();
    v.mean_anomaly = -0.1;
    v.time_of_applicability = 405504.9;
    Conversion c = convert_values(v, 2024, OffsetSetting{});
    EXPECT_NEAR(c.set.mean_anomaly, 354.27042205, 5e-9);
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

// Columns 19-32 of line 1: year and day of the epoch.
std::string line1_epoch(const ElementSet& s) { return element_set_lines(s, XrefTable{}).substr(11 + 18, 14); }

// GPS 2017-01-01 00:00:00 is 2016-12-31 23:59:43 UTC: the 18th leap second
// counts only from GPS 00:00:18 on, by the system's list as by the built-in
// table. Week 906 is full week 1930, which starts that day.
TEST(Conversion, EpochsAtALeapSecondFromTheListAndTheBuiltInTable) {
    LeapSecondTable listed = load_leap_seconds();
    ASSERT_GE(listed.size(), 18u);
    struct Case { double toa; double offset; const char* epoch; };
    const Case cases[] = {
        {0, 17, "16366.99980324"},
        {16, 17, "16366.99998843"},
        {17, 17, "17001.00000000"},
        {18, 18, "17001.00000000"},
        {3600, 18, "17001.04145833"},
    };
    for (const LeapSecondTable* table : {&built_in_leap_seconds(), static_cast<const LeapSecondTable*>(&listed)}) {
        for (const Case& c : cases) {
            RecordValues v = worked_example();
            v.week = 906;
            v.time_of_applicability = c.toa;
            Conversion conversion = convert_values(v, 2017, OffsetSetting{}, *table);
            EXPECT_EQ(conversion.gps_utc_offset, c.offset) << "toa " << c.toa;
            EXPECT_EQ(line1_epoch(conversion.set), c.epoch) << "toa " << c.toa;
        }
    }
}

// A UTC epoch before January 1 00:00:00 is in the old year, one after
// December 31 24:00:00 in the new one; the node's sidereal angle is that of
// the same instant, so a set moved across New Year by one second of offset
// turns by the Earth's rotation in that second only.
TEST(Conversion, EpochsAcrossNewYearStayInTheirUtcYear) {
    struct Case { int week; double toa; int offset; int clock_year; const char* epoch; };
    const Case cases[] = {
        {195, 0, 18, 2023, "22365.99979167"},       // GPS 2023-01-01 00:00:00
        {195, 18, 18, 2023, "23001.00000000"},
        {194, 604790, -20, 2023, "23001.00011574"}, // GPS 2022-12-31 23:59:50
        {194, 604790, 0, 2023, "22365.99988426"},
        {697, 172800, 16, 2013, "12366.99981482"},  // GPS 2013-01-01 00:00:00, after a leap year
    };
    for (const Case& c : cases) {
        RecordValues v = worked_example();
        v.week = c.week;
        v.time_of_applicability = c.toa;
        Conversion conversion = convert_values(v, c.clock_year, file_offset(c.offset));
        ASSERT_EQ(conversion.problem, ConversionProblem::none);
        EXPECT_EQ(line1_epoch(conversion.set), c.epoch) << c.week << " " << c.toa << " " << c.offset;
    }
    RecordValues v = worked_example();
    v.week = 195;
    v.time_of_applicability = 0;
    Conversion before = convert_values(v, 2023, file_offset(1));
    Conversion after = convert_values(v, 2023, file_offset(-1));
    double turned = std::remainder(after.set.right_ascension - before.set.right_ascension, 360.0);
    EXPECT_NEAR(turned, 2 * 360.9856 / 86400, 2e-6);  // two seconds of sidereal rotation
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

// Without a KELBRIN.XRF entry, the identity from the satellite table goes
// into both lines, Alpha-5 above 99999; an entry still wins.
TEST(TleWriter, IdentityInLineOneAndTwo) {
    ElementSet s = convert_values(worked_example(), 2024, OffsetSetting{}).set;
    struct Case {
        long catalogue_number;
        const char* cospar_id;
        const char* line1_start;
        const char* line2_start;
    };
    for (Case c : {Case{62339, "2024-242A", "1 62339U 24242A   24", "2 62339 "},
                   {100000, "2026-101AB", "1 A0000U 26101AB  26", "2 A0000 "},
                   {339999, "", "1 Z9999U           24", "2 Z9999 "}}) {
        SatelliteIdentity identity{c.catalogue_number, c.cospar_id, 'U'};
        std::string lines = element_set_lines(s, XrefTable{}, &identity);
        EXPECT_TRUE(element_set_lines_valid(lines)) << lines;
        EXPECT_EQ(lines.substr(lines.find('\n') + 1, 20).substr(0, 18), std::string(c.line1_start).substr(0, 18)) << lines;
        EXPECT_EQ(lines.substr(lines.find("\n2 ") + 1, 8), c.line2_start) << lines;
    }
    XrefTable xref;
    xref[7] = SatelliteXref{100001, " A0001S 99001A"};
    SatelliteIdentity identity{62339, "2024-242A", 'U'};
    std::string lines = element_set_lines(s, xref, &identity);
    EXPECT_TRUE(element_set_lines_valid(lines)) << lines;
    EXPECT_NE(lines.find("\n1 A0001S 99001A   "), std::string::npos) << lines;
    EXPECT_NE(lines.find("\n2 A0001 "), std::string::npos) << lines;
}

TEST(TleWriter, EveryLineWrittenIsCheckedAgainstTheFormat) {
    Conversion c = convert_values(worked_example(), 2024, OffsetSetting{});
    ElementSet s = c.set;
    s.right_ascension = 360.0;
    std::string lines = element_set_lines(s, XrefTable{});
    EXPECT_NE(lines.find(" 360.0000 "), std::string::npos);
    EXPECT_TRUE(element_set_lines_valid(lines));

    // A value wider than its field, a negative PRN, a designator out of
    // form: the line is not what the format holds and is caught, naming the
    // field of the first column that breaks the form.
    struct Case { const char* what; void (*change)(ElementSet&, XrefTable&); const char* fault; };
    const Case cases[] = {
        {"wide angle", [](ElementSet& e, XrefTable&) { e.inclination = 1000.0; }, "line 2, inclination (column 12)"},
        {"negative angle", [](ElementSet& e, XrefTable&) { e.mean_anomaly = -1.0; }, "line 2, mean anomaly (column 45)"},
        {"huge inclination", [](ElementSet& e, XrefTable&) { e.inclination = 1e40; }, "line 2, inclination (column 12)"},
        {"negative PRN", [](ElementSet& e, XrefTable&) { e.prn = -3; }, "line 1, catalogue number (column 3)"},
        {"catalogue number beyond Z9999", [](ElementSet& e, XrefTable& x) { e.prn = 7; x[7] = SatelliteXref{340000, " 12345U 98765B"}; },
         "line 2, catalogue number (column 8)"},
        {"eccentricity of 1", [](ElementSet& e, XrefTable&) { e.eccentricity_e7 = 9999999.5; },
         "line 2, eccentricity (column 34)"},
        {"negative zero eccentricity", [](ElementSet& e, XrefTable&) { e.eccentricity_e7 = -0.0; },
         "line 2, eccentricity (column 27)"},
        {"mean motion of 100", [](ElementSet& e, XrefTable&) { e.mean_motion = 100.0; }, "line 2, mean motion (column 55)"},
        {"epoch year of 3 digits", [](ElementSet& e, XrefTable&) { e.epoch_year = 100; }, "line 1, epoch day (column 24)"},
        {"designator short", [](ElementSet&, XrefTable& x) { x[7] = SatelliteXref{12345, " 12345U 98"}; },
         "line 1, international designator (column 18)"},
        {"designator with a letter", [](ElementSet&, XrefTable& x) { x[7] = SatelliteXref{12345, " 1234xU 98765B"}; },
         "line 1, catalogue number (column 7)"},
    };
    for (const Case& k : cases) {
        ElementSet e = c.set;
        XrefTable x;
        k.change(e, x);
        std::string written = element_set_lines(e, x);
        EXPECT_FALSE(element_set_lines_valid(written)) << k.what;
        EXPECT_EQ(element_set_lines_fault(written).value_or("none"), k.fault) << k.what;
    }
    EXPECT_EQ(element_set_lines_fault(lines), std::nullopt);
    // A wrong checksum is caught too.
    std::string line2 = "2 00007  55.0747 330.0323 0051235  50.2222 218.5932  2.00565829 00007";
    EXPECT_TRUE(element_line_valid(line2));
    line2.back() = '8';
    EXPECT_FALSE(element_line_valid(line2));
}

} // namespace
