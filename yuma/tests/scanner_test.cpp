#include "yuma/scanner.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char* const record_07 =
    "\n**dostrup** Week 62 almanac for PRN-07 **dostrup**\n"
    "ID:                         07\n"
    "Health:                     000\n"
    "Eccentricity:               4.8000000000E-03\n"
    "Time of Applicability(s):   6.1440000000E+04\n"
    "Orbital Inclination(rad):   9.5000000000E-01\n"
    "Rate of Right Ascen(r/s):  -8.0000000000E-09\n"
    "SQRT(A) (m^1/2):            5.1536000000E+03\n"
    "Right Ascen at TOA(rad):   -1.2500000000E+00\n"
    "Argument of Perigee(rad):   2.5000000000E+00\n"
    "Mean Anom(rad):             7.5000000000E-01\n"
    "Af0(s):                     1.2000000000E-04\n"
    "Af1(s/s):                   0.0000000000E+00\n"
    "week:                       062\n";

// Each test gets its own directory and a scanner on the file "YUMA62.TXT".
class ScannerTest : public test_support::ScratchDirectoryTest {
protected:
    yuma::RecordScanner& open(const std::string& bytes) {
        std::ofstream("YUMA62.TXT", std::ios::binary) << bytes;
        EXPECT_TRUE(file_.open("YUMA62.TXT"));
        return scanner_;
    }
    // Value text of the keyword, or "<eof>" / "<no colon>".
    std::string value_of(std::string_view keyword) {
        switch (scanner_.find_keyword(keyword)) {
        case yuma::ScanResult::found: return std::string(scanner_.value_text());
        case yuma::ScanResult::end_of_file: return "<eof>";
        case yuma::ScanResult::missing_colon: return "<no colon>";
        }
        return "";
    }

    yuma::DosTextReader file_;
    yuma::RecordScanner scanner_{file_};
};

TEST_F(ScannerTest, WalksARecordInKeywordOrder) {
    open(record_07);
    EXPECT_EQ(value_of("ID:"), "                         07\n");
    // The look-ahead of the run loop stops on the line; the record's own
    // search finds the same line again without reading on.
    EXPECT_EQ(value_of("ID:"), "                         07\n");
    EXPECT_EQ(value_of("Eccentricity:"), "               4.8000000000E-03\n");
    EXPECT_EQ(value_of("Time of App"), "   6.1440000000E+04\n");
    EXPECT_EQ(value_of("Orbital Incl"), "   9.5000000000E-01\n");
    // The value text begins after the colon that follows "(m^1/2)".
    EXPECT_EQ(value_of("SQRT(A)"), "            5.1536000000E+03\n");
    // "Rate of Right Ascen(r/s):" has been passed; it never matches.
    EXPECT_EQ(value_of("Right Ascen at"), "   -1.2500000000E+00\n");
    EXPECT_EQ(value_of("Argument of Perig"), "   2.5000000000E+00\n");
    EXPECT_EQ(value_of("Mean Anom"), "             7.5000000000E-01\n");
    EXPECT_EQ(value_of("week"), "                       062\n");
    EXPECT_EQ(value_of("ID:"), "<eof>");
    EXPECT_EQ(scanner_.current_line(), "week:                       062\n");
    EXPECT_EQ(scanner_.value_text(), "");
}

TEST_F(ScannerTest, KeywordsMatchWithoutRegardToCaseAndShareALine) {
    open("id: 5 ECCENTRICITY: 0.25\nWEEK: 17");
    EXPECT_EQ(value_of("ID:"), " 5 ECCENTRICITY: 0.25\n");
    EXPECT_EQ(value_of("Eccentricity:"), " 0.25\n");
    EXPECT_EQ(value_of("week"), " 17");
    EXPECT_EQ(value_of("ID:"), "<eof>");
}

TEST_F(ScannerTest, RecordWithoutMeanAnomalyTakesTheNextRecordsValues) {
    std::string first = record_07;
    first.erase(first.find("Mean Anom"), first.find("Af0") - first.find("Mean Anom"));
    std::string second = record_07;
    second.replace(second.find("7.5000000000E-01"), 16, "1.0000000000E+00");
    second.replace(second.find("062\n"), 3, "063");
    open(first + second);
    for (const char* keyword : {"ID:", "Eccentricity:", "Time of App", "Orbital Incl", "SQRT(A)",
                                "Right Ascen at", "Argument of Perig"})
        ASSERT_NE(value_of(keyword), "<eof>") << keyword;
    EXPECT_EQ(value_of("Mean Anom"), "             1.0000000000E+00\n");
    EXPECT_EQ(value_of("week"), "                       063\n");
    EXPECT_EQ(value_of("ID:"), "<eof>");
}

TEST_F(ScannerTest, MissingWeekLineStopsOnTheNextHeader) {
    std::string first = record_07;
    first.erase(first.find("week:"));
    open(first + record_07);
    EXPECT_EQ(value_of("Mean Anom"), "             7.5000000000E-01\n");
    EXPECT_EQ(value_of("week"), "<no colon>");
    EXPECT_EQ(scanner_.current_line(), "**dostrup** Week 62 almanac for PRN-07 **dostrup**\n");
}

TEST_F(ScannerTest, MissingWeekLineInTheLastRecordEndsTheFile) {
    std::string only = record_07;
    only.erase(only.find("week:"));
    open(only);
    scanner_.begin_record();
    EXPECT_EQ(value_of("Mean Anom"), "             7.5000000000E-01\n");
    EXPECT_EQ(value_of("week"), "<eof>");
    EXPECT_EQ(scanner_.record_count(), 1);
}

TEST_F(ScannerTest, LongLinesAreSearchedInPiecesOf189) {
    // "ID:" straddles the cut at 189 and is not found; "week:" lies wholly in
    // the second piece and is.
    std::string line = std::string(187, 'x') + "ID: 9" + std::string(20, 'y') + "week: 5\n";
    open(line);
    EXPECT_EQ(value_of("week"), " 5\n");
    file_.close();
    ASSERT_TRUE(file_.open("YUMA62.TXT"));
    yuma::RecordScanner fresh(file_);
    EXPECT_EQ(fresh.find_keyword("ID:"), yuma::ScanResult::end_of_file);
    EXPECT_LE(fresh.current_line().size(), yuma::scanner_line_limit);
}

TEST_F(ScannerTest, CrLfAndCtrlZ) {
    open("ID: 3\r\nweek: 4\r\n\x1A" "ID: 99\r\n");
    EXPECT_EQ(value_of("ID:"), " 3\n");
    EXPECT_EQ(value_of("week"), " 4\n");
    EXPECT_EQ(value_of("ID:"), "<eof>");
}

TEST_F(ScannerTest, FileWithoutIdEndsAtOnce) {
    open("GPS Almanac Week 17 (8bit) translates in <2022> to Week 145 (10bit) \n\nno records here");
    EXPECT_EQ(value_of("ID:"), "<eof>");
    EXPECT_EQ(scanner_.record_count(), 0);
    EXPECT_EQ(scanner_.current_line(), "no records here");
}

} // namespace
