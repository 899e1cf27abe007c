#include "kelbrin/banner.h"
#include "kelbrin/week_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace kelbrin;

TEST(WeekEntry, CommandLineArgument) {
    EXPECT_EQ(week_from_argument("62"), 62);
    EXPECT_EQ(week_from_argument("62x"), 62);
    EXPECT_EQ(week_from_argument("0"), 0);
    EXPECT_EQ(week_from_argument("1023"), 1023);
    EXPECT_EQ(week_from_argument("1024"), 1024);
    EXPECT_EQ(week_from_argument("1843x"), 1843);
    EXPECT_EQ(week_from_argument("4095"), 4095);
    for (const char* refused : {"4096", "40950", "-5", "+5", " 5", "", "x62", "99999999999999999999999"})
        EXPECT_EQ(week_from_argument(refused), std::nullopt) << refused;
    // 2^64 + 62 does not wrap into range.
    EXPECT_EQ(week_from_argument("18446744073709551678"), std::nullopt);
}

TEST(WeekEntry, TypedAnswer) {
    EXPECT_EQ(week_from_answer("62"), 62);
    EXPECT_EQ(week_from_answer("62abc"), 62);
    EXPECT_EQ(week_from_answer(" \t62"), 62);
    EXPECT_EQ(week_from_answer("+62"), 62);
    EXPECT_EQ(week_from_answer(""), 0);
    EXPECT_EQ(week_from_answer("abc"), 0);
    EXPECT_EQ(week_from_answer("-0"), 0);
    for (const char* refused : {"1024", "-1", "18446744073709551678"})
        EXPECT_EQ(week_from_answer(refused), std::nullopt) << refused;
}

TEST(Banner, UnscramblesTo297PrintableCharacters) {
    std::string text = banner_text();
    ASSERT_EQ(text.size(), banner_length);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    EXPECT_NE(text.find("GPS.TLE"), std::string::npos);
    for (char c : text) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= ' ' && c <= '~')) << int(c);
    // No line is wider than the 80-column screen.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LT(end - start, 80u);
}

} // namespace
