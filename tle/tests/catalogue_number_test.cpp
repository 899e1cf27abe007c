#include "tle/catalogue_number.h"

#include <gtest/gtest.h>

namespace {

TEST(CatalogueNumber, FiveColumnsAtTheEdgesOfEachForm) {
    struct Case {
        long number;
        const char* text;
    };
    for (Case c : {Case{0, "00000"}, {5, "00005"}, {99999, "99999"}, {100000, "A0000"}, {109999, "A9999"},
                   {179999, "H9999"}, {180000, "J0000"}, {229999, "N9999"}, {230000, "P0000"}, {339999, "Z9999"}}) {
        EXPECT_EQ(tle::catalogue_number_text(c.number), c.text) << c.number;
        EXPECT_EQ(tle::read_catalogue_number(c.text), c.number) << c.text;
    }
    for (long beyond : {340000L, 999999L, -1L}) EXPECT_FALSE(tle::catalogue_number_text(beyond)) << beyond;
}

TEST(CatalogueNumber, EveryNumberReadsBackAsWritten) {
    for (long n = 0; n <= tle::highest_alpha5_catalogue_number; ++n) {
        auto text = tle::catalogue_number_text(n);
        ASSERT_TRUE(text && tle::read_catalogue_number(*text) == n) << n;
    }
}

TEST(CatalogueNumber, ReadsLeadingBlanksAndRefusesOtherText) {
    EXPECT_EQ(tle::read_catalogue_number("   12"), 12);
    for (const char* bad : {"I0000", "O0000", "a0000", "A 000", "AA000", "1234 ", "     ", "0000", "000000", "-0001"})
        EXPECT_FALSE(tle::read_catalogue_number(bad)) << bad;
}

} // namespace
