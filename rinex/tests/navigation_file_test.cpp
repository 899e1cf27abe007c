/*
 * Tests reading RINEX navigation files of versions 2 to 4, plain and gzip-compressed. read_ok
 * reads a file from the test data directory and turns a read error into a test failure. The table
 * file_cases drives the check of version and record counts per kind. Other tests look at single
 * records, header recognition, refusal messages for broken input, cut gzip streams, long lines and
 * EOP messages. parse_navigation works on lines already in memory, while read_navigation_file
 * opens, decompresses and splits a path itself, so errors of the file and errors of its content
 * are tested apart.
 */
#include "rinex/navigation_file.h"
#include "text/compressed_text.h"
#include "time/gnss_weeks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

namespace {

// The Keplerian orbit of an ephemeris of GPS, Galileo, BeiDou, QZSS or NavIC.
const gnss::KeplerianOrbit& kepler(const gnss::Ephemeris& e) {
    // std::get throws std::bad_variant_access if the orbit is not Keplerian, a GLONASS one for
    // instance, and gtest reports the throw as a failure of the test.
    return std::get<gnss::KeplerianOrbit>(e.broadcast.orbit);
}

const std::string data_dir = RINEX_TEST_DATA_DIR;

// On error this reports the file name and reason and returns an empty NavigationFile, so the
// comparisons that follow fail instead of stopping the test.
rinex::NavigationFile read_ok(const std::string& name) {
    auto result = rinex::read_navigation_file(data_dir + "/" + name);
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << name << ": " << *why;
    return std::holds_alternative<rinex::NavigationFile>(result) ? std::get<rinex::NavigationFile>(result)
                                                                 : rinex::NavigationFile{};
}

using Counts = std::map<std::string, int>;

// One row of the table holds the file, its version as read, the count of records per kind, and how
// many of them became ephemerides.
struct FileCase {
    std::string name;
    double version;
    Counts records;
    // Kinds without a Keplerian orbit (GLONASS FDMA, SBAS, GPS and QZSS CNAV and CNV2, BeiDou CNV1
    // to CNV3, and ION, STO and EOP messages) count in records but not here. For the 4.00 file
    // with ten kinds this gives 30 + 55 + 53 + 33 + 3 + 1 = 175, leaving out its 24 GLONASS, 158
    // SBAS and 6 message records.
    int ephemerides;  // the records read as orbits
};

// Record counts taken from the files' record lines by hand (grep), Galileo's
// split by the data-source bits of each record.
const FileCase file_cases[] = {
    {"gnsstk_test_input_rinex2_nav_RinexNavExample.99n", 2.10, {{"GPS LNAV", 2}}, 2},
    {"georinex_demo.10n", 2.11, {{"GPS LNAV", 2}}, 2},
    {"gnsslibpy_brdc1370.20n", 2.0, {{"GPS LNAV", 6}}, 6},
    {"navsol_cbw10010.21n.gz", 2.11, {{"GPS LNAV", 187}}, 187},
    {"orekit_Example_GPS_Rinex301.n", 3.01, {{"GPS LNAV", 2}}, 2},
    {"gnsstk_test_input_rinex3_nav_RinexNavExample.15n", 3.02, {{"GPS LNAV", 13}}, 13},
    {"georinex_demo_nav3.17n", 3.02, {{"GPS LNAV", 4}}, 4},
    {"gnsslibpy_VOIM00MDG_R_20140010000_01D_MN.rnx", 3.02, {{"GLONASS FDMA", 2}}, 0},
    {"orekit_Example_Beidou_Rinex302.n", 3.02, {{"BeiDou D2", 2}}, 2},
    {"orekit_Example_Galileo_Rinex302.n", 3.02, {{"Galileo I/NAV", 3}, {"Galileo F/NAV", 3}}, 6},
    {"orekit_Example_QZSS_Rinex302.n", 3.02, {{"QZSS LNAV", 3}}, 3},
    {"georinex_galileo3.15n", 3.03, {{"Galileo I/NAV", 2}, {"Galileo F/NAV", 1}}, 3},
    {"georinex_qzss_nav3.14n", 3.03, {{"QZSS LNAV", 1}}, 1},
    {"georinex_BRDC00IGS_R_20201360000_01D_MN.rnx", 3.04, {{"Galileo I/NAV", 3}, {"Galileo F/NAV", 1}}, 4},
    {"navsol_AMEL00NLD_R_20210010000_01D_MN.rnx", 3.04,
     {{"BeiDou D1", 1}, {"BeiDou D2", 1}, {"Galileo F/NAV", 2}, {"GLONASS FDMA", 2}}, 4},
    {"orekit_Example_Mixed_Rinex305.n", 3.05, {{"GPS LNAV", 2}, {"GLONASS FDMA", 2}}, 2},
    {"orekit_Example_GPS_Rinex400.n", 4.00, {{"GPS LNAV", 2}, {"GPS CNAV", 2}, {"GPS CNV2", 1}}, 2},
    {"orekit_Example_Galileo_Rinex400.n", 4.00, {{"Galileo I/NAV", 2}}, 2},
    {"orekit_Example_QZSS_Rinex400.n", 4.00, {{"QZSS LNAV", 2}, {"QZSS CNAV", 2}, {"QZSS CNV2", 2}}, 2},
    {"orekit_Example_Beidou_Rinex400.n", 4.00,
     {{"BeiDou D1", 2}, {"BeiDou D2", 2}, {"BeiDou CNV1", 2}, {"BeiDou CNV2", 2}, {"BeiDou CNV3", 2}}, 4},
    {"navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz", 4.00,
     {{"GPS LNAV", 30}, {"GLONASS FDMA", 24}, {"Galileo I/NAV", 55}, {"Galileo F/NAV", 53}, {"SBAS", 158},
      {"BeiDou D1", 33}, {"BeiDou D2", 3}, {"QZSS LNAV", 1}, {"ION message", 3}, {"STO message", 3}},
     175},
    {"orekit_Example_table_A41_Rinex402.n", 4.02, {{"STO message", 14}, {"EOP message", 5}, {"ION message", 7}}, 0},
};

TEST(RinexNavigationFile, ReadsEveryVersionAndCountsRecordsPerKind) {
    for (const FileCase& c : file_cases) {
        SCOPED_TRACE(c.name);
        rinex::NavigationFile file = read_ok(c.name);
        EXPECT_DOUBLE_EQ(file.version, c.version);
        // The maps must be equal, so a kind that is read but missing from the table fails, and so
        // does a count that differs by one.
        EXPECT_EQ(file.records, c.records);
        EXPECT_EQ(static_cast<int>(file.ephemerides.size()), c.ephemerides);
        // kepler throws for any non-Keplerian orbit, so this loop also checks that every ephemeris
        // read holds a Keplerian orbit.
        for (const gnss::Ephemeris& e : file.ephemerides) {
            EXPECT_GT(kepler(e).sqrt_a_m, 4000);  // every system's orbits lie above 16 000 km
            EXPECT_LT(kepler(e).eccentricity, 0.2);  // Galileo E14 and E18: 0.16
        }
    }
}

TEST(RinexNavigationFile, FieldsTimesAndSystemsOfARecord) {
    // G06 of the 3.01 example: toe 409904 s into GPS week 1025, which
    // holds its clock epoch 1999-09-02 17:51:44.
    rinex::NavigationFile gps = read_ok("orekit_Example_GPS_Rinex301.n");
    // at(0) throws if nothing was read, which gtest reports as a failure instead of an
    // out-of-range read.
    const gnss::KeplerianOrbit& g = kepler(gps.ephemerides.at(0));
    EXPECT_EQ(gps.ephemerides[0].system, 'G');
    EXPECT_EQ(gps.ephemerides[0].prn, 6);
    // The reference time is counted in seconds on the GPS scale from the week: 1025 * 604800 =
    // 619920000, plus 409904, gives 620329904.
    EXPECT_DOUBLE_EQ(g.reference_gps_seconds, 1025 * 604800.0 + 409904);
    EXPECT_DOUBLE_EQ(g.sqrt_a_m, 0.515365489006e+04);
    EXPECT_DOUBLE_EQ(g.corrections.crs_m, 0.934062500000e+02);
    EXPECT_DOUBLE_EQ(g.corrections.cic_rad, -0.242143869400e-07);
    EXPECT_DOUBLE_EQ(g.mean_motion_correction_rad_per_s, 0.116040547840e-08);
    // Compared with EXPECT_EQ, so the G record must carry exactly the same double as
    // gnss::gps_constants.
    EXPECT_EQ(g.constants.gravity_m3_per_s2, gnss::gps_constants.gravity_m3_per_s2);
    EXPECT_DOUBLE_EQ(gps.ephemerides[0].broadcast.fit_half_interval_s, 7200);

    // BeiDou: C01 is geostationary and its time of ephemeris is BeiDou time,
    // 14 s behind GPS time; C06 is not.
    rinex::NavigationFile bds = read_ok("orekit_Example_Beidou_Rinex400.n");
    for (const gnss::Ephemeris& e : bds.ephemerides) {
        SCOPED_TRACE(e.prn);
        // e.prn == 1 gives the expected flag for each record: set for C01 alone in this file.
        EXPECT_EQ(kepler(e).beidou_geostationary, e.prn == 1);
        EXPECT_EQ(kepler(e).constants.earth_rotation_rad_per_s, gnss::beidou_constants.earth_rotation_rad_per_s);
        // Removing the GPS minus BeiDou offset from the GPS-scale reference time and taking it
        // modulo a week must give back the seconds of week stored with the orbit, which are on
        // BeiDou time.
        double seconds_of_week =
            std::fmod(kepler(e).reference_gps_seconds - time_scale::gps_minus_beidou_time_s, 604800.0);
        EXPECT_DOUBLE_EQ(seconds_of_week, kepler(e).reference_seconds_of_week);
    }

    // QZSS J02 is PRN 2 in the file and 194 in an element set.
    rinex::NavigationFile qzss = read_ok("orekit_Example_QZSS_Rinex302.n");
    EXPECT_EQ(qzss.ephemerides.at(0).system, 'J');
    // J02 maps to 192 + 2 = 194, while Galileo numbers pass through unchanged.
    EXPECT_EQ(rinex::element_set_prn('J', qzss.ephemerides[0].prn), 192 + qzss.ephemerides[0].prn);
    EXPECT_EQ(rinex::element_set_prn('E', 11), 11);
}

TEST(RinexNavigationFile, RecognisesNavigationHeadersOnly) {
    struct Case {
        std::string head;
        bool navigation;
    };
    // Accepted are versions 2 to 4 with the version right- or left-aligned, CRLF endings with text
    // after the line, and both the "N:" and "NAVIGATION DATA" forms. Refused are an observation
    // file, version 1.00, a line whose label is not RINEX VERSION / TYPE, other text and the empty
    // string.
    const Case cases[] = {
        {"     2.11           N: GPS NAV DATA                         RINEX VERSION / TYPE\n", true},
        {"     2              NAVIGATION DATA                         RINEX VERSION / TYPE\r\nX", true},
        {"3.02                N: GNSS NAV DATA    G: GPS              RINEX VERSION / TYPE\n", true},
        {"     4.00           NAVIGATION DATA     M                   RINEX VERSION / TYPE\n", true},
        {"     3.04           OBSERVATION DATA    M                   RINEX VERSION / TYPE\n", false},
        {"     1.00           N: GPS NAV DATA                         RINEX VERSION / TYPE\n", false},
        {"     2.11           N: GPS NAV DATA                         COMMENT\n", false},
        {"******** Week 149 almanac for PRN-01 ********\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(rinex::looks_like_rinex_navigation(c.head), c.navigation) << c.head;
}

// A version 3 GPS record of the 3.01 example, to be spoiled line by line.
std::vector<std::string> gps_file() {
    return {
        "     3.01           N: GNSS NAV DATA    G: GPS              RINEX VERSION / TYPE",
        "                                                            END OF HEADER",
        "G01 2006 10 01 00 00 00 0.798045657575E-04 0.227373675443E-11 0.000000000000E+00",
        "     0.560000000000E+02-0.787500000000E+01 0.375658504827E-08 0.265129935612E+01",
        "    -0.411644577980E-06 0.640150101390E-02 0.381097197533E-05 0.515371852875E+04",
        "     0.000000000000E+00 0.782310962677E-07 0.188667086536E+00-0.391155481338E-07",
        "     0.989010441512E+00 0.320093750000E+03-0.178449589759E+01-0.775925177541E-08",
        "     0.828605943335E-10 0.000000000000E+00 0.139500000000E+04 0.000000000000E+00",
        "     0.200000000000E+01 0.000000000000E+00-0.325962901115E-08 0.560000000000E+02",
        "    -0.600000000000E+02",
    };
}

TEST(RinexNavigationFile, MalformedFilesAreRefusedWithLineAndReason) {
    // The unspoiled file must parse, so each refusal below comes from the one line changed.
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(rinex::parse_navigation(gps_file())));
    struct Case {
        std::string what;
        std::size_t line;          // 1-based line to replace (0: cut after `cut` lines)
        std::string text;
        std::size_t cut;
        std::string message;
    };
    const Case cases[] = {
        {"cut record", 0, "", 6, "line 3: GPS LNAV record of G01 is cut short: 4 of 8 lines"},
        {"number with junk", 5, "    -0.411644577980E-06 0.640150101390X-02 0.381097197533E-05 0.515371852875E+04",
         0, "line 5: GPS LNAV record of G01: \"0.640150101390X-02\" is no number"},
        {"decimal comma", 6, "     0,000000000000E+00 0.782310962677E-07 0.188667086536E+00-0.391155481338E-07", 0,
         "is no number"},
        {"blank field", 7, "     0.989010441512E+00" + std::string(19, ' ') + "-0.178449589759E+01-0.775925177541E-08", 0,
         "line 7: GPS LNAV record of G01: field 2 is blank"},
        {"no date", 3, "G01 2006 13 01 00 00 00 0.798045657575E-04 0.227373675443E-11 0.000000000000E+00", 0,
         "line 3: GPS LNAV record of G01: the epoch is no date"},
        {"eccentricity", 5, "    -0.411644577980E-06 0.100000000000E+01 0.381097197533E-05 0.515371852875E+04", 0,
         "eccentricity is outside [0, 1)"},
        {"no semi-major axis", 5, "    -0.411644577980E-06 0.640150101390E-02 0.381097197533E-05-0.515371852875E+04", 0,
         "square root of A is not positive"},
        {"out of range", 4, "     0.560000000000E+02-0.787500000000E+01 0.37565850482E+999 0.265129935612E+01", 0,
         "line 4: GPS LNAV record of G01: \"0.37565850482E+999\" is no number"},
        {"no satellite number", 3, "GXX 2006 10 01 00 00 00 0.798045657575E-04 0.227373675443E-11 0.0", 0,
         "line 3: no satellite number in \"GXX\""},
        {"no end of header", 2, "", 0, "line 10: no END OF HEADER line"},
        {"not navigation", 1, "     3.01           O                   G: GPS              RINEX VERSION / TYPE", 0,
         "line 1: not a RINEX navigation file"},
        {"line beyond the record", 11, "    -0.600000000000E+02", 0, "line 11: GPS LNAV record of G01 has more than 8 lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = gps_file();
        if (c.cut) lines.resize(c.cut);
        if (c.line > lines.size()) lines.resize(c.line);
        if (c.line) lines[c.line - 1] = c.text;
        auto result = rinex::parse_navigation(lines);
        // ASSERT stops at a case that parses, since std::get<std::string> below would otherwise
        // throw.
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_NE(std::get<std::string>(result).find(c.message), std::string::npos) << std::get<std::string>(result);
    }
}

TEST(RinexNavigationFile, ReadErrorsNameTheFileAndTheReason) {
    // The message names the path followed by the system's error text.
    auto missing = rinex::read_navigation_file(data_dir + "/no_such_file.rnx");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_NE(std::get<std::string>(missing).find("no_such_file.rnx: No such file or directory"), std::string::npos);

    auto directory = rinex::read_navigation_file(data_dir);
    ASSERT_TRUE(std::holds_alternative<std::string>(directory));
    EXPECT_NE(std::get<std::string>(directory).find("Is a directory"), std::string::npos);

    // text::lines_of drops the carriage return before a newline and keeps a last line that has no
    // newline.
    EXPECT_EQ(text::lines_of("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
}

// The decompressed text of a gzip file, line by line, or the read's reason.
std::string gunzip_lines(const std::string& path, std::vector<std::string>& lines) {
    // Returns an empty string on success, "cannot open" when the path cannot be opened, or the
    // reader's error text; lines read before an error stay in lines. Decompression starts only
    // when the first two bytes look like gzip, so a plain file is read as it is.
    text::LineReader reader;
    if (!reader.open(path)) return "cannot open";
    if (text::looks_like_gzip(reader.head(2))) reader.decode_rest(text::gzip_decoder());
    while (reader.next() == text::LineReader::Next::line) lines.emplace_back(reader.line());
    return reader.error_number() ? reader.error_text() : "";
}

TEST(RinexNavigationFile, CutGzipIsAReadError) {
    std::ifstream in(data_dir + "/navsol_cbw10010.21n.gz", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> all;
    // The intact file must decompress without error; its line count is the reference for the
    // concatenation check below.
    ASSERT_EQ(gunzip_lines(data_dir + "/navsol_cbw10010.21n.gz", all), "");
    // Without its 8-byte trailer, cut in the middle, cut after the header.
    for (std::size_t size : {whole.size() - 8, whole.size() - 1, whole.size() / 2, std::size_t{12}}) {
        // Each truncation is written to the same temporary file, rewritten on every pass and
        // removed at its end.
        std::string cut = ::testing::TempDir() + "/cut.gz";
        // The temporary ofstream closes, and so flushes, at the end of this statement, before the
        // file is read.
        std::ofstream(cut, std::ios::binary) << whole.substr(0, size);
        std::vector<std::string> lines;
        // Every cut must surface as this exact reader error, not as a shorter text that still
        // parses.
        EXPECT_EQ(gunzip_lines(cut, lines), "unexpected end of compressed data") << size;
        auto file = rinex::read_navigation_file(cut);
        ASSERT_TRUE(std::holds_alternative<std::string>(file)) << size;
        // read_navigation_file puts "cannot read" and the path in front of the reader's text and
        // returns that as the whole error.
        EXPECT_EQ(std::get<std::string>(file), "cannot read " + cut + ": unexpected end of compressed data");
        std::remove(cut.c_str());
    }
    // Two members in a row are one text; bytes after the last are ignored.
    std::string twice = ::testing::TempDir() + "/twice.gz";
    // Two copies of the file back to back, followed by 100 zero bytes.
    std::ofstream(twice, std::ios::binary) << whole << whole << std::string(100, '\0');
    std::vector<std::string> lines;
    EXPECT_EQ(gunzip_lines(twice, lines), "");
    // Both members are decoded, doubling the line count, and the trailing zero bytes add no line.
    EXPECT_EQ(lines.size(), 2 * all.size());
    std::remove(twice.c_str());
}

TEST(RinexNavigationFile, LongLinesArePassedOver) {
    std::vector<std::string> lines = gps_file();
    // A 5000-character comment line goes after the version line. The file must still parse and
    // give as many ephemerides as without it.
    lines.insert(lines.begin() + 1, std::string(5000, 'x') + "    COMMENT");
    auto with_long = rinex::parse_navigation(lines);
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(with_long));
    auto plain = rinex::parse_navigation(gps_file());
    EXPECT_EQ(std::get<rinex::NavigationFile>(with_long).ephemerides.size(),
              std::get<rinex::NavigationFile>(plain).ephemerides.size());
}

TEST(RinexNavigationFile, GzipAndPlainGiveTheSameEphemerides) {
    // A plain copy of the gzip file's text, written with CRLF line ends so that the plain path
    // must also strip carriage returns.
    std::string plain = ::testing::TempDir() + "/cbw10010.21n";
    {
        // The block ends, closing the stream, before the plain file is read.
        std::vector<std::string> lines;
        ASSERT_EQ(gunzip_lines(data_dir + "/navsol_cbw10010.21n.gz", lines), "");
        std::ofstream out(plain, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
    }
    rinex::NavigationFile a = read_ok("navsol_cbw10010.21n.gz");
    auto b = rinex::read_navigation_file(plain);
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(b));
    const auto& be = std::get<rinex::NavigationFile>(b).ephemerides;
    ASSERT_EQ(a.ephemerides.size(), be.size());
    for (std::size_t i = 0; i < be.size(); ++i) {
        EXPECT_EQ(a.ephemerides[i].prn, be[i].prn);
        // Mean anomalies are compared exactly, so both paths must give the parser the same text.
        EXPECT_EQ(kepler(a.ephemerides[i]).mean_anomaly_rad, kepler(be[i]).mean_anomaly_rad);
    }
    std::remove(plain.c_str());
}

// The EOP messages of a RINEX 4 file give UT1-UTC at their epochs; they
// agree with the IERS series of those days (-0.1760 s on 2020-09-18,
// -0.1757 on 09-15, -0.0385 on 2023-06-24, +0.0037 on 2024-02-02).
TEST(NavigationFile, Rinex4EopMessagesGiveUt1Utc) {
    rinex::NavigationFile f = read_ok("orekit_Example_table_A41_Rinex402.n");
    ASSERT_EQ(f.ut1_records.size(), 5u);
    // mjd is the UTC epoch as a modified Julian date, ut1_utc and rate the record's values, and
    // iers a reference value for that epoch.
    struct Expected { double mjd, ut1_utc, rate, iers; };
    const Expected expected[] = {
        {59110 + (19 * 3600 + 56 * 60 + 48) / 86400.0, -1.759799122810e-01, -7.975101470947e-05, -0.1759738},
        {59107.0, -1.752023100853e-01, 2.140104770660e-04, -0.1757079},
        {59107 + 1 / 24.0, -1.754972934723e-01, 5.635917186737e-04, -0.1757079},
        {60119 + 288 / 86400.0, -3.845626115799e-02, 3.758668899536e-04, -0.0384982},
        {60342 + 21 / 24.0, 3.387451171875e-03, -2.441406250000e-04, 0.0037331},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& r = f.ut1_records[i];
        // 1e-9 of a day is about 86 microseconds.
        EXPECT_NEAR(r.reference_utc_mjd, expected[i].mjd, 1e-9) << i;
        EXPECT_DOUBLE_EQ(r.seconds, expected[i].ut1_utc) << i;
        EXPECT_DOUBLE_EQ(r.seconds_per_day, expected[i].rate) << i;
        // Each UT1-UTC must lie within 1 ms of the reference value; the first, -0.1759799 s
        // against -0.1759738 s, is 0.006 ms off.
        EXPECT_NEAR(r.seconds, expected[i].iers, 0.001) << i;
    }
    // from names the source of the value and its line in the file.
    EXPECT_EQ(f.ut1_records[0].from, "the file's EOP message (line 50)");
    // The messages are still counted as passed over.
    EXPECT_EQ(f.records.at("EOP message"), 5);
}

} // namespace
