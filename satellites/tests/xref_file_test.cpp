#include "satellites/xref_file.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace satellites;

class XrefFileTest : public test_support::ScratchDirectoryTest {};

TEST_F(XrefFileTest, CrossReferenceLines) {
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

TEST_F(XrefFileTest, CrossReferenceTakesAlpha5CatalogueNumbers) {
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

} // namespace
