#include "time/week_entry.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace time_scale;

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

} // namespace
