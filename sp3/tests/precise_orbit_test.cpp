// The SP3 reader on cuts of real precise orbit files (SP3-a, -c, -d; plain
// and gzip) and on the faults a file can carry.
#include "sp3/precise_orbit.h"

#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// SP3_TEST_DATA_DIR must be defined by the build, or this does not compile.
const std::string data_dir = SP3_TEST_DATA_DIR;
// GPS time here is week × 604800 + seconds of week. For example, week 2111 and second 345600 give
// 1276963200.
constexpr double seconds_per_week = 604800;

// A refused read records a non-fatal failure with its reason and returns an empty file, so the
// test goes on and its count checks then fail too.
sp3::PreciseOrbitFile read_ok(const std::variant<sp3::PreciseOrbitFile, std::string>& read) {
    if (auto* why = std::get_if<std::string>(&read)) ADD_FAILURE() << *why;
    return std::holds_alternative<sp3::PreciseOrbitFile>(read) ? std::get<sp3::PreciseOrbitFile>(read)
                                                                : sp3::PreciseOrbitFile{};
}

// Linear search with exact equality on gps_seconds. It matches because expected times are built
// from the same whole-second values the reader derives. Returns the first match or nullptr.
const gnss::PrecisePosition* find(const sp3::PreciseOrbitFile& file, char system, int prn, double gps_seconds) {
    auto at = std::find_if(file.positions.begin(), file.positions.end(), [&](const gnss::PrecisePosition& p) {
        return p.system == system && p.prn == prn && p.gps_seconds == gps_seconds;
    });
    return at == file.positions.end() ? nullptr : &*at;
}

TEST(PreciseOrbit, ReadsRealFilesOfEveryVersion) {
    struct Case {
        std::string name;
        char version;
        int epochs;
        std::size_t positions;
        double first_gps_seconds;  // from the file's "##" line: week and seconds of week
        double step_s;
        char system;
        int prn;
        std::array<double, 3> second_epoch_km;  // that satellite's position at the second epoch
        int without_clock;
    };
    // step_s is 0 for the one-epoch IAC cut, so the "second epoch" lookup falls on its only epoch.
    // That cut has one position without a clock value.
    const std::vector<Case> cases = {
        {"code_COD0MGXFIN_20201770000_cut.sp3", 'd', 2, 180, 2111 * seconds_per_week + 345600, 300, 'J', 3,
         {-27590.974224, 27609.428579, 20863.566247}, 0},
        {"nga_2015200_cut.sp3", 'a', 2, 62, 1854 * seconds_per_week, 300, 'G', 32,
         {4383.662998, 26283.631498, -3375.471911}, 0},
        {"iac_Sta21114_cut.sp3.gz", 'd', 1, 121, 2111 * seconds_per_week + 345600, 0, 'E', 36,
         {22094.581006, -13836.347669, -14026.335175}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = read_ok(sp3::read_precise_orbit_file(data_dir + "/" + c.name));
        EXPECT_EQ(file.version, c.version);
        EXPECT_EQ(file.time_system, "GPS");
        EXPECT_EQ(file.epochs, c.epochs);
        EXPECT_EQ(file.positions.size(), c.positions);
        EXPECT_EQ(file.positions_without_value, 0);
        // Stops here before front() would read an empty vector.
        ASSERT_FALSE(file.positions.empty());
        EXPECT_EQ(file.positions.front().gps_seconds, c.first_gps_seconds);
        // For the CODE cut, this looks up J03 at 2111 × 604800 + 345600 + 300 seconds.
        const auto* p = find(file, c.system, c.prn, c.first_gps_seconds + c.step_s);
        ASSERT_NE(p, nullptr);
        // Exact double comparison holds because the reader must turn the same digits into the same
        // doubles.
        EXPECT_EQ(p->ecef_km, c.second_epoch_km);
        EXPECT_EQ(std::count_if(file.positions.begin(), file.positions.end(),
                                [](const auto& q) { return !q.clock_us; }),
                  c.without_clock);
    }
}

TEST(PreciseOrbit, MissingValuesAndTimeScales) {
    const std::vector<std::string> head = {"#cP2020  6 25  0  0  0.00000000       1 u+U   IGS14 FIT  IAC",
                                           "## 2111 345600.00000000   900.00000000 59025 0.0000000000000"};
    // Builds a one-epoch file whose first %c line carries the given time system.
    auto lines = [&](std::string time_system) {
        std::vector<std::string> l = head;
        l.push_back("%c M  cc " + time_system + " ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc");
        l.push_back("*  2020  6 25  0  0  0.00000000");
        // G02 has all coordinates 0.000000 and R07 has a zero z, so both are left out. G01 keeps
        // its position, but its 999999.999999 clock gives no clock_us.
        l.push_back("PG01 -10814.532183  19731.805028 -14065.684917 999999.999999");
        l.push_back("PG02      0.000000      0.000000      0.000000 999999.999999");
        l.push_back("PR07  14098.740916 -15002.635186      0.000000    314.371475");
        // C20 ends after z, so it has no clock field at all and clock_us stays empty.
        l.push_back("PC20  19547.584897   -879.665338  19931.128331");
        l.push_back("EOF");
        return l;
    };
    const double gps_midnight = 2111 * seconds_per_week + 345600;
    struct Case {
        std::string time_system;
        double gps_seconds;
    };
    // GAL is on GPS time. BDT runs 14 s behind GPS, so the same label is 14 s later in GPS
    // seconds. TAI is 19 s ahead, so 19 s are taken off.
    for (const Case& c : std::vector<Case>{{"GPS", gps_midnight}, {"GAL", gps_midnight},
                                           {"BDT", gps_midnight + 14}, {"TAI", gps_midnight - 19}}) {
        SCOPED_TRACE(c.time_system);
        const auto file = read_ok(sp3::parse_precise_orbit(lines(c.time_system)));
        EXPECT_EQ(file.time_system, c.time_system);
        EXPECT_EQ(file.positions_without_value, 2);
        ASSERT_EQ(file.positions.size(), 2u);
        // positions[0] is G01, since the two kept positions stay in file order.
        EXPECT_EQ(file.positions[0].gps_seconds, c.gps_seconds);
        EXPECT_FALSE(file.positions[0].clock_us);
        EXPECT_EQ(file.positions[1].system, 'C');
        EXPECT_EQ(file.positions[1].prn, 20);
        EXPECT_FALSE(file.positions[1].clock_us);
    }
}

// 999999.999999 is no position, as 0.000000 is; header counts that the
// body does not bear out are named.
TEST(PreciseOrbit, NoValuePositionsAndHeaderCounts) {
    // G02 at the first epoch and G01 at the second each have a 999999.999999 coordinate. That
    // leaves first-epoch G01 and second-epoch G02, against a header claiming 3 epochs.
    const std::vector<std::string> lines = {
        "#cP2020  6 25  0  0  0.00000000       3 u+U   IGS14 FIT  IAC",
        "## 2111 345600.00000000   900.00000000 59025 0.0000000000000",
        "+    2   G01G02",
        "*  2020  6 25  0  0  0.00000000",
        "PG01 -10814.532183  19731.805028 -14065.684917     15.941937",
        "PG02 999999.999999 999999.999999 999999.999999 999999.999999",
        "*  2020  6 25  0 15  0.00000000",
        "PG01 -10814.532183  19731.805028 999999.999999     15.941937",
        "PG02  14098.740916 -15002.635186  12000.000000    314.371475",
        "EOF"};
    const auto file = read_ok(sp3::parse_precise_orbit(lines));
    EXPECT_EQ(file.positions_without_value, 2);
    ASSERT_EQ(file.positions.size(), 2u);
    EXPECT_EQ(file.header_disagrees, "the header announces 3 epochs, the file holds 2");
    // With the epoch count set right, the "+" line's satellite count is checked next, against the
    // 2 satellites the body names.
    std::vector<std::string> agreeing = lines;
    agreeing[0] = "#cP2020  6 25  0  0  0.00000000       2 u+U   IGS14 FIT  IAC";
    EXPECT_EQ(read_ok(sp3::parse_precise_orbit(agreeing)).header_disagrees, "");
    agreeing[2] = "+    5   G01G02G03G04G05";
    EXPECT_EQ(read_ok(sp3::parse_precise_orbit(agreeing)).header_disagrees,
              "the header announces 5 satellites, the file holds 2");
    // A count field that is no count (found by the fuzzer) says nothing.
    agreeing[2] = "+ 1E26   G01G02";
    EXPECT_EQ(read_ok(sp3::parse_precise_orbit(agreeing)).header_disagrees, "");
}

// Given a span, each satellite keeps only its positions within it of its
// own newest: what the fit takes, however long the file.
TEST(PreciseOrbit, KeepsOnlyEachSatellitesNewestSpan) {
    const auto whole = read_ok(sp3::read_precise_orbit_file(data_dir + "/code_COD0MGXFIN_20201770000_15m.sp3.gz"));
    const auto newest = read_ok(
        sp3::read_precise_orbit_file(data_dir + "/code_COD0MGXFIN_20201770000_15m.sp3.gz", 6 * 3600.0));
    // Expected result, built the slow way: for each position, find its satellite's newest time and
    // keep it if it lies within 6 h, boundary included. Building it from whole.positions also
    // checks that the reader keeps file order.
    std::vector<gnss::PrecisePosition> expected;
    for (const auto& p : whole.positions) {
        double last = 0;
        for (const auto& q : whole.positions)
            if (q.system == p.system && q.prn == p.prn) last = std::max(last, q.gps_seconds);
        if (p.gps_seconds >= last - 6 * 3600.0) expected.push_back(p);
    }
    ASSERT_EQ(newest.positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(newest.positions[i].gps_seconds, expected[i].gps_seconds);
        EXPECT_EQ(newest.positions[i].prn, expected[i].prn);
        EXPECT_EQ(newest.positions[i].ecef_km, expected[i].ecef_km);
    }
    // The bookkeeping covers the whole file even when positions are dropped for the span.
    EXPECT_EQ(newest.first_position_gps_seconds, whole.first_position_gps_seconds);
    EXPECT_EQ(newest.last_position_gps_seconds, whole.last_position_gps_seconds);
    EXPECT_EQ(newest.epochs, whole.epochs);
}

// A file whose last line has no line feed and no EOF line came before it
// was cut inside that line: it is named, and what it holds is not read.
TEST(PreciseOrbit, ACutInsideTheLastLineIsNamed) {
    // The head has no "##" line, so a read does not require one.
    const std::string head = "#cP2020  6 25  0  0  0.00000000       1 u+U   IGS14 FIT  IAC\n"
                             "*  2020  6 25  0  0  0.00000000\n"
                             "PG01 -10814.532183  19731.805028 -14065.684917     15.941937\n";
    struct Case {
        std::string tail;
        std::optional<std::size_t> cut_at_line;
        std::size_t positions;
    } cases[] = {
        {"PG02  13", 4, 1},                      // "13" would be a coordinate of 13 km
        {"PG02  13008.717972 -13353.750083  18762.067073\n", std::nullopt, 2},  // no EOF, but whole lines
        {"EOF", std::nullopt, 1},                // the EOF line without its line feed
        {"EOF\nPG02  13", std::nullopt, 1},     // after the EOF line nothing counts
    };
    // Joined without a separator, relying on the trailing one TempDir returns.
    const std::string path = testing::TempDir() + "cut.sp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        // The temporary stream is flushed and closed at the end of this statement, before the
        // reader opens the file. Binary mode keeps the tail byte for byte, including its missing
        // final line feed.
        std::ofstream(path, std::ios::binary) << head << c.tail;
        text::LineReader reader;
        ASSERT_TRUE(reader.open(path));
        const auto file = read_ok(sp3::read_precise_orbit(reader, "cut.sp3"));
        EXPECT_EQ(file.cut_at_line, c.cut_at_line);
        EXPECT_EQ(file.positions.size(), c.positions);
    }
    std::remove(path.c_str());
}

// Reasons are matched by prefix with starts_with, so each case pins only the start of the message.
TEST(PreciseOrbit, RefusesFaultsWithTheirLine) {
    const std::string header = "#cP2020  6 25  0  0  0.00000000       1 u+U   IGS14 FIT  IAC";
    const std::string epoch = "*  2020  6 25  0  0  0.00000000";
    const std::string position = "PG01 -10814.532183  19731.805028 -14065.684917     15.941937";
    struct Case {
        std::vector<std::string> lines;
        std::string reason;
    };
    // Grouped by fault: an empty input and non-SP3 first lines; a position before any epoch; time
    // systems with no GPS offset; an epoch with month 13 or no seconds; a letter O inside the y
    // value, and a line ending before y; a bad clock digit; an unknown system letter and a
    // non-numeric PRN; a line of no known kind.
    const std::vector<Case> cases = {
        {{}, "line 1: not an SP3 header"},
        {{"2.11           N: GPS NAV DATA                         RINEX VERSION / TYPE"}, "line 1: not an SP3 header"},
        {{"#eP2020  6 25  0  0  0.00000000"}, "line 1: not an SP3 header"},
        {{header, position}, "line 2: a position before the first epoch"},
        {{header, "%c M  cc UTC ccc cccc", epoch, position}, "line 2: the time system \"UTC\" cannot be put"},
        {{header, "%c R  cc GLO ccc cccc", epoch, position}, "line 2: the time system \"GLO\" cannot be put"},
        {{header, "*  2020 13 25  0  0  0.00000000"}, "line 2: an epoch line that is no date and time"},
        {{header, "*  2020  6 25  0  0"}, "line 2: an epoch line that is no date and time"},
        {{header, epoch, "PG01 -10814.532183  19731.8O5028 -14065.684917"}, "line 3: the y coordinate is no number"},
        {{header, epoch, "PG01 -10814.532183"}, "line 3: the y coordinate is no number"},
        {{header, epoch, "PG01 -10814.532183  19731.805028 -14065.684917     15.94x937"}, "line 3: the clock is no"},
        {{header, epoch, "P#01 -10814.532183  19731.805028 -14065.684917"}, "line 3: the satellite \"#01\""},
        {{header, epoch, "PGxx -10814.532183  19731.805028 -14065.684917"}, "line 3: the satellite \"Gxx\""},
        {{header, epoch, position, "garbage"}, "line 4: not a line of an SP3 file"},
    };
    for (const Case& c : cases) {
        auto read = sp3::parse_precise_orbit(c.lines);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.reason;
        EXPECT_TRUE(std::get<std::string>(read).starts_with(c.reason)) << std::get<std::string>(read);
    }
    // A file that cannot be opened is refused with a reason that contains its path.
    auto missing = sp3::read_precise_orbit_file(data_dir + "/no such file.sp3");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_NE(std::get<std::string>(missing).find("no such file.sp3"), std::string::npos);
}

} // namespace

TEST(PreciseOrbit, ToldByItsHead) {
    struct Case {
        const char* head;
        bool sp3;
    };
    // A CRLF line end is accepted. A single line, even a correct one, is not enough, because the
    // second line must begin with "##".
    const Case cases[] = {
        {"#dP2020  6 25  0  0  0.00000000     289 d+D   IGb14 FIT AIUB\n## 2111 345600.00000000", true},
        {"#aV2015  7 19  0  0  0.00000000     288 DD+AD WGS84 FIT  NGA\r\n## 1854", true},
        {"#cP2020  6 25\n", false},                  // no "##" line
        {"#cP2020  6 25", false},                    // one line, unfinished
        {"#eP2020  6 25\n## 2111", false},           // no such version
        {"#cX2020  6 25\n## 2111", false},           // neither positions nor velocities
        {"# gpsd log\n## comment\n$GPGGA", false},  // a log's comment lines
        {"     3.04           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE\n", false},
        {"******** Week 2111 almanac for PRN-01 ********\nID:                         01\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sp3::looks_like_precise_orbit(c.head), c.sp3) << c.head;
}
