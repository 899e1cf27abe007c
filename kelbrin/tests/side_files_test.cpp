#include "kelbrin/offset_file.h"
#include "kelbrin/xref_file.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kelbrin;

class SideFilesTest : public test_support::ScratchDirectoryTest {
protected:
    static OffsetSetting offset_from(const std::string& bytes) {
        put("GPS-UTC.OFF", bytes);
        OffsetSetting setting;
        read_offset_file(setting);
        return setting;
    }
};

TEST_F(SideFilesTest, CrossReferenceLines) {
    put("kelbrin.xrf",
        "05 12345U 99001A   satellite five\r\n"  // found without regard to case; comment ignored
        " 6 22222U 93042A\n"                       // exactly 16 characters
        "07 33333U 93042\n"                        // 15 characters: no entry
        "00 44444U 90001A\n"                       // PRN 0
        "40 44444U 90001A\n"                       // PRN 40
        "X8 44444U 90001A\n"                       // begins with a letter
        "\n"
        "35 55555U 01001A\n"                       // stored, though no almanac has PRN 35
        "09 nothing here \n"                       // not of the form: no entry
        "10 11111U 80001A\n"
        "10 00000U 80001A\n"                       // the later line counts, and removes the entry
        + std::string(200, ' ') + "\n"
        "11 12345U 98765B\n"
        "11 12345X 98765B\n"                       // a malformed later line removes it too
        "12 1234U  98765B\n"                       // four digits
        "13 12345U 9876-B\n"                       // a sign in the launch number
        "14 12345U 98765B\n"
        "14\n");                                   // a PRN alone
    XrefTable table;
    table[3] = SatelliteXref{999, "stale"};
    // Lines that start with a PRN 1..39 but are not of the form are named.
    EXPECT_EQ(read_xref_file(table), (std::vector<long>{3, 9, 14, 15, 16, 18}));
    ASSERT_NE(find_xref(table, 5), nullptr);
    EXPECT_EQ(table[5].catalogue_number, 12345);
    EXPECT_EQ(table[5].designator_text, " 12345U 99001A");
    EXPECT_EQ(table[6].catalogue_number, 22222);
    EXPECT_EQ(table[35].catalogue_number, 55555);
    for (int prn : {0, 3, 7, 8, 9, 10, 11, 12, 13, 14, 40, -1, 100}) EXPECT_EQ(find_xref(table, prn), nullptr) << prn;
    EXPECT_EQ(table[0].catalogue_number, 0);

    std::filesystem::remove("kelbrin.xrf");
    read_xref_file(table);
    EXPECT_EQ(find_xref(table, 5), nullptr);
}

TEST_F(SideFilesTest, CrossReferenceTakesAlpha5CatalogueNumbers) {
    put("KELBRIN.XRF",
        "15 A0000U 24001A\n"
        "16 Z9999U 24001A\n"
        "17 I0000U 24001A\n"   // I and O are not Alpha-5 letters
        "18 a1234U 24001A\n"); // nor lower case
    XrefTable table;
    EXPECT_EQ(read_xref_file(table), (std::vector<long>{3, 4}));
    EXPECT_EQ(table[15].catalogue_number, 100000);
    EXPECT_EQ(table[16].catalogue_number, 339999);
    EXPECT_EQ(find_xref(table, 17), nullptr);
}

TEST_F(SideFilesTest, OffsetFile) {
    struct Case { const char* bytes; bool from_model; int seconds; };
    const Case cases[] = {
        {"13\r\n", false, 13},
        {"-99\n", false, -99},
        {"99", false, 99},
        {"100\n", true, 0},
        {"-100\n", true, 0},
        {"65549\n", true, 0},
        {"\n18\n", false, 0},   // only the first line counts; empty gives 0
        {"abc\n", false, 0},
        {"", true, 0},          // no line at all: the model stays
        {"\x1A" "18\n", true, 0},
    };
    for (const Case& c : cases) {
        OffsetSetting s = offset_from(c.bytes);
        EXPECT_EQ(s.from_model, c.from_model) << c.bytes;
        EXPECT_EQ(s.seconds, c.seconds) << c.bytes;
    }
    // A first line too long to be read leaves the model, even with a good
    // value behind it.
    EXPECT_TRUE(offset_from(std::string(5000, ' ') + "18\n13\n").from_model);
    EXPECT_EQ(offset_from(std::string(4000, ' ') + "18\n").seconds, 18);
    std::filesystem::remove("GPS-UTC.OFF");
    OffsetSetting none;
    read_offset_file(none);
    EXPECT_TRUE(none.from_model);
}

} // namespace
