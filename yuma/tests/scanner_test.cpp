#include "text/line_reader.h"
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
    // Value text of the keyword, or "<none>" / "<no colon>".
    std::string value_of(std::string_view keyword) {
        switch (scanner_.find_keyword(keyword)) {
        case yuma::ScanResult::found: return std::string(scanner_.value_text());
        case yuma::ScanResult::not_in_record: return "<none>";
        case yuma::ScanResult::missing_colon: return "<no colon>";
        }
        return "";
    }

    text::LineReader file_;
    yuma::RecordScanner scanner_{file_};
};

TEST_F(ScannerTest, WalksARecordInKeywordOrder) {
    open("preamble with no record\n" + std::string(record_07));
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(scanner_.current_line(), "ID:                         07");
    EXPECT_EQ(value_of("ID:"), "                         07");
    // A keyword found is found again on the same line.
    EXPECT_EQ(value_of("ID:"), "                         07");
    EXPECT_EQ(value_of("Eccentricity:"), "               4.8000000000E-03");
    EXPECT_EQ(value_of("Time of App"), "   6.1440000000E+04");
    EXPECT_EQ(value_of("Orbital Incl"), "   9.5000000000E-01");
    // Searched up to a bound, without moving.
    EXPECT_EQ(scanner_.find_keyword_before("Rate of Right Ascen", "SQRT(A)"), "  -8.0000000000E-09");
    EXPECT_EQ(scanner_.find_keyword_before("Af0", "SQRT(A)"), std::nullopt);
    // The value text begins after the colon that follows "(m^1/2)".
    EXPECT_EQ(value_of("SQRT(A)"), "            5.1536000000E+03");
    // "Rate of Right Ascen(r/s):" has been passed; it never matches.
    EXPECT_EQ(value_of("Right Ascen at"), "   -1.2500000000E+00");
    EXPECT_EQ(value_of("Argument of Perig"), "   2.5000000000E+00");
    EXPECT_EQ(value_of("Mean Anom"), "             7.5000000000E-01");
    EXPECT_EQ(scanner_.find_keyword_before("Af2", "week"), std::nullopt);
    EXPECT_EQ(value_of("week"), "                       062");
    EXPECT_TRUE(scanner_.record_ends_file());
    EXPECT_EQ(scanner_.long_line_number(), 0);
    EXPECT_FALSE(scanner_.next_record());
    EXPECT_TRUE(scanner_.any_record());
}

TEST_F(ScannerTest, KeywordsMatchWithoutRegardToCaseAndShareALine) {
    open("id: 5 ECCENTRICITY: 0.25\nWEEK: 17");
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(value_of("ID:"), " 5 ECCENTRICITY: 0.25");
    // A bound on the keyword's own line comes first.
    EXPECT_EQ(scanner_.find_keyword_before("Eccentricity", "ID:"), std::nullopt);
    EXPECT_EQ(scanner_.find_keyword_before("Eccentricity", "week"), " 0.25");
    EXPECT_EQ(value_of("Eccentricity:"), " 0.25");
    EXPECT_EQ(value_of("week"), " 17");
}

TEST_F(ScannerTest, SearchesNeverLeaveTheRecord) {
    std::string first = record_07;
    first.erase(first.find("Mean Anom"), first.find("Af0") - first.find("Mean Anom"));
    std::string second = record_07;
    second.replace(second.find("7.5000000000E-01"), 16, "1.0000000000E+00");
    open(first + second);
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(value_of("Argument of Perig"), "   2.5000000000E+00");
    EXPECT_EQ(value_of("Mean Anom"), "<none>");
    EXPECT_FALSE(scanner_.record_ends_file());
    // The next record is read on its own, from its "ID:" line.
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(scanner_.current_line(), "ID:                         07");
    EXPECT_EQ(value_of("Mean Anom"), "             1.0000000000E+00");
    EXPECT_TRUE(scanner_.record_ends_file());
}

TEST_F(ScannerTest, MissingWeekLineStopsOnTheNextHeader) {
    std::string first = record_07;
    first.erase(first.find("week:"));
    open(first + record_07);
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(value_of("Mean Anom"), "             7.5000000000E-01");
    EXPECT_EQ(value_of("week"), "<no colon>");
    EXPECT_EQ(scanner_.current_line(), "**dostrup** Week 62 almanac for PRN-07 **dostrup**");
}

TEST_F(ScannerTest, LastRecordCutBeforeItsWeekLine) {
    std::string only = record_07;
    only.erase(only.find("Mean Anom"));
    open(only);
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(value_of("Argument of Perig"), "   2.5000000000E+00");
    EXPECT_EQ(value_of("Mean Anom"), "<none>");
    EXPECT_TRUE(scanner_.record_ends_file());
    EXPECT_FALSE(scanner_.holds_keyword("week"));
    EXPECT_FALSE(scanner_.next_record());
}

TEST_F(ScannerTest, LongLinesArePassedOverAndMarkTheirRecord) {
    // In front of the first record a long line is passed over, "ID:" and
    // all; inside a record it is noted with its line number.
    std::string long_line = std::string(5000, 'x') + "ID: 9\n";
    std::string second = record_07;
    second.insert(second.find("Health"), long_line);
    open(long_line + record_07 + second);
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(scanner_.long_line_number(), 0);
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(scanner_.long_line_number(), 20);
    EXPECT_EQ(value_of("week"), "                       062");
    EXPECT_FALSE(scanner_.next_record());
}

TEST_F(ScannerTest, OnlyTheFirstPartOfAnOverlongRecordIsKept) {
    // A record's lines past its first record_text_limit bytes are never
    // searched; the next record is found all the same.
    std::string filler;
    while (filler.size() < yuma::record_text_limit) filler += "filler line without keywords\n";
    std::string first = record_07;
    first.insert(first.find("week:"), filler);
    open(first + record_07);
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(value_of("Mean Anom"), "             7.5000000000E-01");
    EXPECT_EQ(value_of("week"), "<none>");
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_EQ(value_of("week"), "                       062");
}

TEST_F(ScannerTest, CrLfCtrlZAndNul) {
    open("ID: 3\r\nweek: 4\r\n\x1A" "ID: 99\r\n");
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_FALSE(scanner_.record_holds_nul());
    EXPECT_EQ(value_of("week"), " 4");
    EXPECT_FALSE(scanner_.next_record());
    file_.close();
    open(std::string("ID: 3\nweek: 4\0 5\n", 18));
    ASSERT_TRUE(scanner_.next_record());
    EXPECT_TRUE(scanner_.record_holds_nul());
}

TEST_F(ScannerTest, FileWithoutIdHoldsNoRecord) {
    open("GPS Almanac Week 17 (8bit) translates in <2022> to Week 145 (10bit) \n\nno records here");
    EXPECT_FALSE(scanner_.next_record());
    EXPECT_FALSE(scanner_.any_record());
}

TEST(HoldsId, AnyCaseAnywhereInTheLine) {
    EXPECT_TRUE(yuma::holds_id("ID:   07"));
    EXPECT_TRUE(yuma::holds_id("PRN id: 5"));
    EXPECT_TRUE(yuma::holds_id("x:Id:"));
    EXPECT_FALSE(yuma::holds_id("ID :"));
    EXPECT_FALSE(yuma::holds_id(":ID"));
    EXPECT_FALSE(yuma::holds_id("D:"));
}

} // namespace
