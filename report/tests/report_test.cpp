#include "convert/source_sets.h"
#include "report/end_of_file_report.h"
#include "report/epoch_report.h"
#include "report/fit_report.h"
#include "report/run_report.h"
#include "report/source_report.h"

#include "text/number_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using report::Piece;
using report::Report;

// The kinds of a report's pieces in order, as letters: c colour, b bell,
// t console text, o standard output.
std::string kinds_of(const Report& r) {
    std::string kinds;
    for (const Piece& p : r.pieces())
        kinds += p.kind == Piece::Kind::colour ? 'c' : p.kind == Piece::Kind::bell ? 'b'
                 : p.kind == Piece::Kind::console_text                              ? 't'
                                                                                    : 'o';
    return kinds;
}

// Both channels, in the order written: the log reads the summary as one
// line, its middle words on standard output.
TEST(EndOfFileReport, TheSummaryNamesTheSourceTheFileAndTheCount) {
    Report r = report::end_of_file_summary(true, 31, "GPS.TLE", "RINEX file");
    EXPECT_EQ(r.joined_text(), "\r\nEnd of RINEX file reached - Output file = GPS.TLE with 31 satellite(s).\n");
    EXPECT_EQ(kinds_of(r), "ctctoto");
    EXPECT_EQ(r.pieces().front().colour, report::green);
    EXPECT_EQ(report::end_of_file_summary(false, 0).joined_text(),
              "\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n");
    Report cut = report::cut_file_report(3, "GPS.TLE", "\r\ncut inside PRN 04");
    EXPECT_NE(cut.joined_text().find("with 3 satellite(s).\n\r\ncut inside PRN 04\r\n\r\nOutput data INVALID !!!"),
              std::string::npos);
}

// A RINEX file names a left-out ephemeris by its line, a u-blox log by
// where it held it; only a fault of its own values rings the bell in red.
TEST(SourceReport, LeftOutEphemeridesByLineOrPlace) {
    std::vector<convert::LeftOutEphemeris> left_out(2);
    left_out[0] = {gnss::Place::at_line(12), 'R', 3, "GLONASS", "its position lies inside the Earth", true};
    left_out[1] = {gnss::Place::at_line(40), 'G', 7, "LNAV", "it disagrees with the others", false};
    Report rinex = report::left_out(left_out, report::LeftOutLines::rinex);
    EXPECT_EQ(rinex.joined_text(),
              "\r\n  line 12: GLONASS record of R03 left out: its position lies inside the Earth"
              "\r\n  line 40: LNAV record of G07 left out: it disagrees with the others\r\n");
    EXPECT_EQ(kinds_of(rinex), "bctctt");
    EXPECT_EQ(rinex.pieces()[1].colour, report::red);
    EXPECT_EQ(rinex.pieces()[3].colour, report::yellow);
    left_out[1].place = gnss::Place::at_byte(1024, "2023-06-28 08:15:12 GPS");
    EXPECT_EQ(report::left_out(left_out, report::LeftOutLines::ubx).joined_text(),
              "  line 12: GLONASS ephemeris of R03 left out: its position lies inside the Earth\r\n"
              "  byte 1024 (2023-06-28 08:15:12 GPS): LNAV ephemeris of G07 left out: it disagrees with the others\r\n");
    EXPECT_TRUE(convert::any_value_fault(left_out));
    left_out.erase(left_out.begin());
    EXPECT_FALSE(convert::any_value_fault(left_out));
    EXPECT_TRUE(report::left_out({}, report::LeftOutLines::rinex).empty());
}

// A form's banner says once which options change nothing for it.
TEST(RunReport, TheBannerNamesTheOptionsThatChangeNothing) {
    struct Case {
        bool fit, identify;
        const char* line;
    };
    const Case cases[] = {
        {false, false, ""},
        {true, false, "--fit changes nothing for a RINEX navigation file: its sets are always fitted\r\n\r\n"},
        {false, true, "--identify changes nothing for a RINEX navigation file: its sets are always identified\r\n\r\n"},
        {true, true, "--fit and --identify change nothing for a RINEX navigation file: its sets are always fitted "
                     "and identified\r\n\r\n"},
    };
    const std::string banner = "  Turns a RINEX navigation file into NORAD two-line\r\n"
                               "  element sets in GPS.TLE, one set per satellite, for tracking programs.\r\n\r\n";
    for (const Case& c : cases)
        EXPECT_EQ(report::form_banner("a RINEX navigation file", "a RINEX navigation file", c.fit, c.identify)
                      .joined_text(),
                  banner + c.line)
            << c.fit << c.identify;
}

// A refusal that ends the run asks for a key only where one can come; a
// refused record rings in red and the run goes on in magenta.
TEST(RunReport, RefusalsEndWithTheKeyPromptOnlyOnATerminal) {
    const std::string no_form = report::no_form("x.bin", "kelbrin reads YUMA almanacs");
    EXPECT_EQ(no_form, "\r\n\r\n      < x.bin > is no almanac or navigation file: kelbrin reads YUMA almanacs");
    EXPECT_EQ(report::refusal(no_form, false).joined_text(), no_form + "\r\n");
    EXPECT_EQ(report::refusal(no_form, true).joined_text(),
              no_form + "\r\n\r\nPress any key to return to operating system...\r\n\r\n");
    EXPECT_EQ(kinds_of(report::refusal(no_form, true)), "bctt");
    Report refused = report::refused("\r\nPRN 04 refused");
    EXPECT_EQ(kinds_of(refused), "cbtc");
    EXPECT_EQ(refused.pieces().front().colour, report::red);
    EXPECT_EQ(refused.pieces().back().colour, report::magenta);
    EXPECT_EQ(report::unreadable_source("line 3: bad\x01"), "\r\n\r\n      Could not read < line 3: bad"
                                                             + text::shown_bytes("\x01") + " >");
}

// The clock-year rule's week is shown against the clock only beyond a
// year, in whole years.
TEST(EpochReport, AWeekMoreThanAYearAfterTheClock) {
    convert::Conversion c;
    c.full_week = 2100;
    EXPECT_TRUE(report::week_after_clock(c, 2048, "YUMA52.TXT").empty());
    EXPECT_EQ(report::week_after_clock(c, 2047, "YUMA52.TXT").joined_text(),
              "   Week 2100 lies 1 year after the clock; an almanac of the era before is read as kelbrin 1076 "
              "YUMA52.TXT\r\n");
    EXPECT_NE(report::week_after_clock(c, 1900, "x").joined_text().find("lies 3 years after"), std::string::npos);
    c.gps_utc_offset = 18;
    c.listed_gps_utc_offset = 18;
    EXPECT_TRUE(report::offset_disagreement(c).empty());
    c.listed_gps_utc_offset = 17;
    EXPECT_EQ(report::offset_disagreement(c).joined_text(),
              "   GPS-UTC.OFF gives +18 secs, the leap-second list +17 secs: the file's value is used\r\n");
}

TEST(FitReport, SumsUpAndNamesEveryRecordNotFitted) {
    report::FitRun run;
    EXPECT_EQ(run.summary().joined_text(), "\r\nFitted 0 of 0 sets\r\n");
    run.add(4, convert::Outcome::plain({}, "the fit is no better"));
    convert::Outcome refused;
    refused.why = "no orbit";
    run.add(9, refused);
    EXPECT_EQ(run.summary(7).joined_text(), "\r\nFitted 0 of 2 sets\r\nPRN 04 keeps its plain set: the fit is no "
                                            "better\r\nPRN 09 is refused: no orbit\r\n");
}

TEST(SourceReport, ARinexSummaryPerSystem) {
    convert::RinexSummary summary;
    summary.systems.push_back({'G', 31, 30, 0.1234, 0.5678, "GPS PRN=07"});
    summary.systems.push_back({'R', 2, 0, 0, 0, ""});
    summary.sbas_records = 4;
    summary.left_out.push_back({"GPS PRN=30", "no orbit"});
    EXPECT_EQ(report::rinex_summary(summary).joined_text(),
              "\r\nGPS: 30 of 31 satellites fitted, rms against the broadcast orbit median 0.123 km, worst 0.568 km "
              "(GPS PRN=07)\r\nGLO: no set of 2 satellite(s)\r\nSBAS: 4 record(s), not converted\r\nGPS PRN=30 "
              "left out: no orbit\r\n");
}

} // namespace
