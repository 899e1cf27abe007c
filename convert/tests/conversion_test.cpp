#include "convert/almanac_set.h"
#include "convert/record_conversion.h"
#include "convert/tests/worked_example.h"
#include "satellites/satellite_identity.h"
#include "tle/form.h"
#include "tle/write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace convert;
using namespace satellites;
using namespace time_scale;

using test_support::worked_example;

// The set's lines as the converter writes them: identified by its
// KELBRIN.XRF entry when the PRN has one.
std::string lines_of(tle::ElementSet s, const XrefTable& xref, int prn = 7) {
    if (const SatelliteXref* entry = find_xref(xref, prn)) identify_by_xref(s, *entry);
    return tle::three_lines(s);
}

OffsetSetting file_offset(int seconds) {
    OffsetSetting o;
    o.from_model = false;
    o.seconds = static_cast<std::int16_t>(seconds);
    return o;
}

TEST(Conversion, WorkedExampleWithTheLeapSecondTable) {
    Conversion c = convert_values(worked_example(), 2024, OffsetSetting{});
    const tle::ElementSet& s = c.set;
    EXPECT_EQ(c.problem, ConversionProblem::none);
    EXPECT_EQ(s.name, "GPS PRN=07");
    EXPECT_EQ(s.catalogue_number, 7);
    EXPECT_EQ(c.week_as_read, 261);
    EXPECT_EQ(c.full_week, 2309);
    EXPECT_EQ(c.toa_seconds, 405504);
    EXPECT_EQ(c.instant, 1712853504);
    EXPECT_EQ(s.epoch_year, 2024);
    EXPECT_EQ(c.gps_utc_offset, 18.0);
    EXPECT_EQ(c.listed_gps_utc_offset, 18);
    EXPECT_NEAR(s.epoch_day, 102.69312500, 5e-9);
    EXPECT_NEAR(s.inclination_deg, 55.07468385, 5e-9);
    EXPECT_NEAR(s.right_ascension_deg, 330.08289243, 5e-8);
    EXPECT_NEAR(s.eccentricity, 0.005123456789, 1e-14);
    EXPECT_NEAR(s.argument_of_perigee_deg, 50.22222649, 5e-9);
    EXPECT_NEAR(s.mean_anomaly_deg, 218.59323816, 5e-9);
    EXPECT_NEAR(s.mean_motion_rev_per_day, 2.00565829, 5e-9);

    EXPECT_EQ(tle::three_lines(s),
              "GPS PRN=07\n"
              "1 00007U 00  0  0 24102.69312500  .00000000  00000-0  00000-0 0  0005\n"
              "2 00007  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00008\n");
}

TEST(Conversion, WorkedExampleWithAnOffsetFileAndACrossReference) {
    Conversion c = convert_values(worked_example(), 2024, file_offset(18));
    EXPECT_NEAR(c.set.epoch_day, 102.69312500, 5e-9);
    EXPECT_NEAR(c.set.right_ascension_deg, 330.08289243, 5e-8);
    EXPECT_EQ(c.gps_utc_offset, 18.0);
    // A file's offset wins even where the table disagrees.
    Conversion thirteen = convert_values(worked_example(), 2024, file_offset(13));
    EXPECT_EQ(thirteen.gps_utc_offset, 13.0);
    EXPECT_EQ(thirteen.listed_gps_utc_offset, 18);
    XrefTable xref;
    xref[7] = SatelliteXref{12345, " 12345U 98765B"};
    std::string lines = lines_of(c.set, xref);
    EXPECT_EQ(lines,
              "GPS PRN=07\n"
              "1 12345U 98765B   24102.69312500  .00000000  00000-0  00000-0 0  0008\n"
              "2 12345  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00006\n");
    // An entry whose catalogue number is 0 is no entry.
    xref[7].catalogue_number = 0;
    EXPECT_EQ(lines_of(c.set, xref).substr(11, 8), "1 00007U");
}

TEST(TleWriter, LineOnePadsAnEarlyEpochDayWithAndWithoutACrossReference) {
    tle::ElementSet s = convert_values(worked_example(), 2024, OffsetSetting{}).set;
    identify_by_prn(s, 5);
    s.epoch_year = 2009;
    s.epoch_day = 5.5;
    XrefTable xref;
    std::string plain = lines_of(s, xref, 5);
    EXPECT_EQ(plain.substr(11, 70), "1 00005U 00  0  0 09005.50000000  .00000000  00000-0  00000-0 0  0007\n");
    xref[5] = SatelliteXref{12345, " 12345U 99001A"};
    std::string referred = lines_of(s, xref, 5);
    EXPECT_EQ(referred.substr(11, 70), "1 12345U 99001A   09005.50000000  .00000000  00000-0  00000-0 0  0006\n");
}

TEST(Conversion, AngleRulesAndTruncatedTime) {
    RecordValues v = worked_example();
    v.mean_anomaly = -0.1;
    v.time_of_applicability = 405504.9;
    Conversion c = convert_values(v, 2024, OffsetSetting{});
    EXPECT_NEAR(c.set.mean_anomaly_deg, 354.27042205, 5e-9);
    EXPECT_EQ(c.toa_seconds, 405504);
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
    EXPECT_EQ(convert_values(far, 2030, OffsetSetting{}).set.epoch_year, 2040);
}

// Columns 19-32 of line 1: year and day of the epoch.
std::string line1_epoch(const tle::ElementSet& s) { return tle::three_lines(s).substr(11 + 18, 14); }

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
    double turned = std::remainder(after.set.right_ascension_deg - before.set.right_ascension_deg, 360.0);
    EXPECT_NEAR(turned, 2 * 360.9856 / 86400, 2e-6);  // two seconds of sidereal rotation
}

// Without a KELBRIN.XRF entry, the identity from the satellite table goes
// into both lines, Alpha-5 above 99999; an entry still wins.
TEST(Identification, IdentityInLineOneAndTwo) {
    tle::ElementSet s = convert_values(worked_example(), 2024, OffsetSetting{}).set;
    struct Case {
        long catalogue_number;
        const char* cospar_id;
        const char* line1_start;
        const char* line2_start;
    };
    for (Case c : {Case{62339, "2024-242A", "1 62339U 24242A   24", "2 62339 "},
                   {100000, "2026-101AB", "1 A0000U 26101AB  26", "2 A0000 "},
                   {339999, "", "1 Z9999U           24", "2 Z9999 "}}) {
        tle::ElementSet identified = s;
        identify(identified, SatelliteIdentity{c.catalogue_number, c.cospar_id, 'U'});
        std::string lines = tle::three_lines(identified);
        EXPECT_EQ(tle::three_lines_fault(lines), std::nullopt) << lines;
        EXPECT_EQ(lines.substr(lines.find('\n') + 1, 20).substr(0, 18), std::string(c.line1_start).substr(0, 18)) << lines;
        EXPECT_EQ(lines.substr(lines.find("\n2 ") + 1, 8), c.line2_start) << lines;
    }
    XrefTable xref;
    xref[7] = SatelliteXref{100001, " A0001S 99001A"};
    std::string lines = lines_of(s, xref);
    EXPECT_EQ(tle::three_lines_fault(lines), std::nullopt) << lines;
    EXPECT_NE(lines.find("\n1 A0001S 99001A   "), std::string::npos) << lines;
    EXPECT_NE(lines.find("\n2 A0001 "), std::string::npos) << lines;
    // An entry without a piece letter keeps its blank.
    xref[7] = SatelliteXref{12345, " 12345U 98765 "};
    EXPECT_NE(lines_of(s, xref).find("\n1 12345U 98765    24102."), std::string::npos) << lines_of(s, xref);
}

// The identity a record's set carries: a KELBRIN.XRF entry's columns in
// line 1, the table's identity where Alpha-5 holds it; beyond Alpha-5 the
// lines keep the PRN and are refused while the OMM message carries the
// identity; the message's epoch is the instant itself in UTC.
TEST(Identification, AnAlmanacSetByWhatTheLookupFound) {
    RecordValues values = worked_example();
    Conversion c = convert_values(values, 2024, OffsetSetting{});
    XrefTable xref;
    xref[7] = SatelliteXref{12345, " 12345S 98765A"};
    using From = FoundIdentity::From;
    struct Case {
        FoundIdentity found;
        const char* line1_start;
        long message_catalogue_number;
        bool refused;
    };
    const Case cases[] = {
        {{From::xref, &xref[7], xref_identity(xref[7]), FoundIdentity::Missing::none}, "1 12345S 98765A ", 12345, false},
        {{From::table, nullptr, SatelliteIdentity{62339, "2024-242A", 'U'}, FoundIdentity::Missing::none},
         "1 62339U 24242A ", 62339, false},
        {{From::table, nullptr, SatelliteIdentity{340000, "2030-001A", 'U'}, FoundIdentity::Missing::none},
         "1 00007U 00  0  ", 340000, true},
        {{From::none, nullptr, std::nullopt, FoundIdentity::Missing::prn_not_held}, "1 00007U 00  0  ", 7, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line1_start);
        IdentifiedAlmanacSet set = identified_almanac_set(values, c, k.found, false, "PRN 7");
        EXPECT_FALSE(set.lines.refusal);
        EXPECT_EQ(set.lines.lines.substr(set.lines.lines.find('\n') + 1, 16), k.line1_start);
        EXPECT_EQ(set.message.catalogue_number, k.message_catalogue_number);
        EXPECT_EQ(set.beyond_alpha5.has_value(), k.refused);
        EXPECT_EQ(set.message.epoch_year, 2024);
        // 2024-04-11 16:38:24 GPS is 16:38:06 UTC.
        EXPECT_NEAR(set.message.epoch_day, 102 + (16 * 3600 + 38 * 60 + 6) / 86400.0, 1e-9);
    }
    EXPECT_NE(identified_almanac_set(values, c, cases[2].found, false, "PRN 7").beyond_alpha5->find(
                  "Catalogue number 340000 of PRN 7 is above 339999"),
              std::string::npos);
}

} // namespace
