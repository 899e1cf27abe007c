/*
 * Tests the writing of GLONASS ephemerides as RINEX navigation records. A fixed ephemeris, r05, is
 * checked against an exact record text and against the system letter of the header. That
 * ephemeris, and the GLONASS ephemerides decoded from two receiver logs, are then written with
 * navigation_text and parsed again with parse_navigation. expect_same compares each field read
 * back with the one written. Every call here passes 18 s as the GPS minus UTC offset, both when
 * writing and when reading back, so the times of both sides agree.
 */
#include "rinex/navigation_file.h"
#include "rinex/navigation_writer.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Splits text at newlines into the line vector that parse_navigation takes; a final newline adds
// no empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// R05 of a RINEX 4.00 file of 2022-01-01 (tb 00:15:00 UTC), with flags set.
gnss::GlonassEphemeris r05() {
    gnss::GlonassEphemeris g;
    g.slot = 5;
    g.frequency_channel = 1;
    g.reference_gps_seconds = 1325030400.0 + 900 + 18;  // 2022-01-01 00:15:00 UTC on the GPS scale
    g.position_km = {-6880.234375, -13796.55322266, 21266.16113281};
    g.velocity_km_per_s = {2.016773223877, -2.229986190796, -0.788583755493};
    g.acceleration_km_per_s2 = {-9.313225746155e-10, 0, -1.862645149231e-09};
    g.health = 0;
    g.age_days = 0;
    g.clock_bias_s = -2.026557922363e-05;
    g.relative_frequency_bias = 9.094947017729e-13;
    // 518400 + 540 = 518940 s, which the record shows as 5.189400000000e+05 at the end of its
    // first line.
    g.message_frame_utc_week_s = 518400 + 540;  // Saturday 00:09:00
    g.flags.p1 = 1;
    g.flags.p2 = 1;
    g.flags.p3 = 1;
    g.flags.p = 3;
    g.flags.m = 1;
    g.flags.accuracy_index = 2;
    g.flags.group_delay_difference_s = -2.793967723846e-09;
    g.flags.almanac_healthy = true;
    return g;
}

TEST(GlonassWriter, RecordLayout) {
    // The second argument is the same 18 s offset. The whole record is compared as text, so any
    // change in field width, exponent form or sign placement fails here; a negative value takes
    // the place of the separating space, as in "e+00-9.3".
    EXPECT_EQ(rinex::glonass_record(r05(), 18),
              "> EPH R05 FDMA\n"
              "R05 2022 01 01 00 15 00 2.026557922363e-05 9.094947017729e-13 5.189400000000e+05\n"
              "    -6.880234375000e+03 2.016773223877e+00-9.313225746155e-10 0.000000000000e+00\n"
              "    -1.379655322266e+04-2.229986190796e+00 0.000000000000e+00 1.000000000000e+00\n"
              "     2.126616113281e+04-7.885837554930e-01-1.862645149231e-09 0.000000000000e+00\n"
              "     1.830000000000e+02-2.793967723846e-09 2.000000000000e+00 3.000000000000e+00\n");
    // A file of GLONASS alone is an 'R' file; with others a mixed one.
    EXPECT_EQ(rinex::navigation_text({}, {r05()}, 18, "dostrup", 0).substr(40, 1), "R");
    // Only system and sqrt_a_m are set, since the check reads just column 41 of the header, the
    // system letter, which turns to M once a GPS ephemeris joins the GLONASS one.
    gnss::KeplerianEphemeris gps;
    gps.system = 'G';
    gps.sqrt_a_m = 5153;
    EXPECT_EQ(rinex::navigation_text({gps}, {r05()}, 18, "dostrup", 0).substr(40, 1), "M");
}

// Integer and flag fields must match exactly, the reference time to EXPECT_DOUBLE_EQ, and every
// floating field through near.
void expect_same(const gnss::GlonassEphemeris& read, const gnss::GlonassEphemeris& written) {
    // Twelve digits after the point: a relative difference below 1e-12.
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fabs(b) + 1e-300; };
    EXPECT_EQ(read.slot, written.slot);
    EXPECT_EQ(read.frequency_channel, written.frequency_channel);
    EXPECT_DOUBLE_EQ(read.reference_gps_seconds, written.reference_gps_seconds);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_PRED2(near, read.position_km[axis], written.position_km[axis]);
        EXPECT_PRED2(near, read.velocity_km_per_s[axis], written.velocity_km_per_s[axis]);
        EXPECT_PRED2(near, read.acceleration_km_per_s2[axis], written.acceleration_km_per_s2[axis]);
    }
    EXPECT_EQ(read.health, written.health);
    EXPECT_EQ(read.age_days, written.age_days);
    EXPECT_PRED2(near, read.clock_bias_s, written.clock_bias_s);
    EXPECT_PRED2(near, read.relative_frequency_bias, written.relative_frequency_bias);
    EXPECT_EQ(read.message_frame_utc_week_s, written.message_frame_utc_week_s);
    const gnss::GlonassFrameFlags& a = read.flags;
    const gnss::GlonassFrameFlags& b = written.flags;
    // Tying the flags into tuples checks all nine in one comparison, and a failure prints both
    // tuples.
    EXPECT_EQ(std::tie(a.p, a.p1, a.p2, a.p3, a.p4, a.m, a.ln, a.accuracy_index, a.almanac_healthy),
              std::tie(b.p, b.p1, b.p2, b.p3, b.p4, b.m, b.ln, b.accuracy_index, b.almanac_healthy));
    EXPECT_PRED2(near, a.group_delay_difference_s, b.group_delay_difference_s);
}

// The callback returns the fixed gps_minus_utc_s for any epoch, and only GLONASS orbits are kept,
// in file order. A parse error becomes a test failure and yields an empty vector, so the caller's
// size check fails too.
std::vector<gnss::GlonassEphemeris> read_back(const std::string& text, int gps_minus_utc_s) {
    auto result = rinex::parse_navigation(lines_of(text), [&](double) { return gps_minus_utc_s; });
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << *why;
    std::vector<gnss::GlonassEphemeris> glonass;
    if (auto* file = std::get_if<rinex::NavigationFile>(&result)) {
        for (const gnss::Ephemeris& e : file->ephemerides)
            if (auto* g = std::get_if<gnss::GlonassEphemeris>(&e.broadcast.orbit)) glonass.push_back(*g);
    }
    return glonass;
}

TEST(GlonassWriter, ReadBackGivesTheSameEphemeris) {
    gnss::GlonassEphemeris written = r05();
    // p4, ln and health are set to 1 so that fields r05 leaves zero or unset must also survive the
    // round trip with a nonzero value.
    written.flags.p4 = 1;
    written.flags.ln = 1;
    written.health = 1;
    auto read = read_back(rinex::navigation_text({}, {written}, 18, "dostrup", 0), 18);
    ASSERT_EQ(read.size(), 1u);
    expect_same(read[0], written);
}

// The GLONASS ephemerides of real logs, written and read back by the
// suite's own reader, are the ones decoded; and what was decoded beside the
// orbit is what GLONASS-M satellites send: a clock within a millisecond, a
// frequency bias within 1e-9, a frame that began at most 45 minutes from tb
// (a new ephemeris every half hour), a group delay within 30 ns.
TEST(GlonassWriter, EphemeridesOfLogsReadBack) {
    for (const char* name : {"gpsd_ublox-glo.log", "gpsd_ublox-zed-f9p-sfrbx.log"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(UBX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
        // A missing log gives an empty byte vector, and the ASSERT_FALSE on decoded then stops
        // that case.
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ubx::NavigationCollector collector = ubx::collect(bytes);
        std::vector<gnss::GlonassEphemeris> decoded = collector.glonass_ephemerides(18);
        ASSERT_FALSE(decoded.empty());
        // When the log yields no full GPS week, 2268 is used for the other systems' ephemerides.
        int week = collector.full_gps_week().value_or(2268);
        // The non-GLONASS ephemerides are written too, so the file is a mixed one as a real log
        // gives.
        std::string text = rinex::navigation_text(collector.ephemerides(week), decoded, 18, "dostrup", 0);
        auto read = read_back(text, 18);
        // Records are compared by index, which relies on the reader returning GLONASS records in
        // the order they were written.
        ASSERT_EQ(read.size(), decoded.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            const gnss::GlonassEphemeris& e = decoded[i];
            SCOPED_TRACE(e.slot);
            expect_same(read[i], e);
            EXPECT_LT(std::fabs(e.clock_bias_s), 1e-3);
            EXPECT_LT(std::fabs(e.relative_frequency_bias), 1e-9);
            double tb_utc_week_s = std::fmod(e.reference_gps_seconds - 18, 604800.0);
            // Moves tb minus the frame time into [-302400, 302400), so a frame near the end of the
            // previous week still counts as close. For tb 10 s and frame 604500 s: 10 - 604500 +
            // 907200 = 302710, which modulo 604800 stays 302710, minus 302400 gives 310 s.
            double apart = std::fmod(tb_utc_week_s - e.message_frame_utc_week_s + 604800.0 * 1.5, 604800.0) - 302400;
            EXPECT_LE(std::fabs(apart), 45 * 60) << tb_utc_week_s << " " << e.message_frame_utc_week_s;
            // Frame start times must be whole multiples of 30 s.
            EXPECT_EQ(std::fmod(e.message_frame_utc_week_s, 30.0), 0.0);
            EXPECT_EQ(e.flags.m, 1);
            EXPECT_LT(std::fabs(e.flags.group_delay_difference_s), 30e-9);
            EXPECT_LT(e.flags.accuracy_index, 15);
        }
    }
}

} // namespace
