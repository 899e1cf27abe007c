#include "sem/sem_reader.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class SemReaderTest : public test_support::ScratchDirectoryTest {
protected:
    // What the reader makes of a file: one entry per record, "<PRN line>"
    // for a whole record, "<PRN line>:cut <lines>[:end]" for one cut short,
    // "<PRN line>:long <line number>" for one with a line passed over.
    static std::vector<std::string> records_of(const std::string& name, sem::Header* header = nullptr) {
        text::LineReader file;
        EXPECT_TRUE(file.open(name));
        sem::Reader reader(file);
        EXPECT_TRUE(reader.read_header());
        if (header) *header = reader.header();
        std::vector<std::string> out;
        for (;;) {
            sem::Reader::Next next = reader.next();
            if (next == sem::Reader::Next::end) break;
            std::string entry(reader.lines()[0]);
            if (next == sem::Reader::Next::cut_short) {
                entry += ":cut " + std::to_string(reader.line_count());
                if (reader.record_ends_file()) entry += ":end";
            }
            if (reader.long_line_number()) entry += ":long " + std::to_string(reader.long_line_number());
            out.push_back(entry);
        }
        EXPECT_EQ(static_cast<std::size_t>(reader.records_begun()), out.size());
        return out;
    }
};

std::string record(int prn) {
    return std::to_string(prn) + "\n63\n0\n 5.1E-03  6.8E-03 -2.4E-09\n 5.15E+03 -2.0E-01  1.4E-01\n"
           " 4.5E-01  1.3E-05  0.0E+00\n0\n11\n";
}

TEST_F(SemReaderTest, TheWeek862Almanac) {
    std::filesystem::path data = SEM_TEST_DATA_DIR;
    sem::Header header;
    std::vector<std::string> records = records_of(data / "orekit_current_w862.al3", &header);
    EXPECT_EQ(header.record_count, 31);
    EXPECT_EQ(header.week, 862);
    EXPECT_EQ(header.time_of_applicability, 319488.0);
    std::vector<std::string> expected;
    for (int prn = 1; prn <= 32; ++prn)
        if (prn != 4) expected.push_back(std::to_string(prn));
    EXPECT_EQ(records, expected);
}

TEST_F(SemReaderTest, BlankLinesSeparateRecordsAndCutThemShort) {
    // Records with no blank line, several blank lines, or blanks and a
    // carriage return on the blank line between them read alike.
    put("loose.al3", "3 LOOSE\r\n862 319488\r\n" + record(1) + record(2) + "\n\n \t\r\n" + record(3));
    EXPECT_EQ(records_of("loose.al3"), (std::vector<std::string>{"1", "2", "3"}));

    // A record that lost its health line before the blank line is cut short
    // there, and the next one is read on its own; a record cut by the end of
    // the file says so.
    std::string second = record(2);
    second.erase(second.rfind("0\n11\n"), 2);
    std::string last = record(3);
    last.resize(last.find("0\n11\n"));
    put("cut.al3", "3 CUT\n862 319488\n\n" + record(1) + "\n" + second + "\n" + last);
    EXPECT_EQ(records_of("cut.al3"), (std::vector<std::string>{"1", "2:cut 7", "3:cut 6:end"}));

    // Blank lines after the last record do not count as one.
    put("trail.al3", "1 T\n862 319488\n\n" + record(1) + "\n\n");
    EXPECT_EQ(records_of("trail.al3"), (std::vector<std::string>{"1"}));
}

TEST_F(SemReaderTest, ALineTooLongTakesItsPlaceInTheRecord) {
    std::string second = record(2);
    second.replace(second.find("63"), 2, std::string(text::line_limit + 1, '6'));
    put("long.al3", "2 LONG\n862 319488\n\n" + record(1) + "\n" + second);
    // Header 2 lines, blank, 8 lines, blank, PRN line: the SVN is line 14.
    EXPECT_EQ(records_of("long.al3"), (std::vector<std::string>{"1", "2:long 14"}));
}

} // namespace
