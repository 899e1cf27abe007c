#include "kelbrin/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kelbrin::Options;

Options options_of(std::vector<std::string> operands) {
    console::CommandLine line;
    line.operands = std::move(operands);
    return kelbrin::options_from(line);
}

TEST(Options, OperandsGiveTheWeekTheEraAndTheAlmanac) {
    struct Case {
        std::vector<std::string> operands;
        int file_week;
        std::optional<std::int64_t> full_week;
        std::optional<std::string> almanac_path;
    };
    const Case cases[] = {
        {{}, -1, std::nullopt, std::nullopt},
        {{"819"}, 819, std::nullopt, std::nullopt},
        {{"1843"}, 819, 1843, std::nullopt},
        {{"dir/almanac.txt"}, -1, std::nullopt, "dir/almanac.txt"},
        {{"almanac.txt", "1843"}, 819, 1843, "almanac.txt"},
        {{"1843", "almanac.txt"}, 819, 1843, "almanac.txt"},
        // A 10-bit week beside a path names no era: it counts for nothing.
        {{"almanac.txt", "819"}, -1, std::nullopt, "almanac.txt"},
        // Neither a week nor a file's name: passed over.
        {{"nothing_here"}, -1, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Options o = options_of(c.operands);
        std::string label = c.operands.empty() ? "(none)" : c.operands[0];
        EXPECT_EQ(o.file_week, c.file_week) << label;
        EXPECT_EQ(o.full_week, c.full_week) << label;
        EXPECT_EQ(o.almanac_path, c.almanac_path) << label;
    }
}

TEST(Options, DaysAreAWholeNumberFromOneToTwentyEight) {
    EXPECT_EQ(kelbrin::fit_days_value("1"), 1);
    EXPECT_EQ(kelbrin::fit_days_value("28"), 28);
    for (const char* wrong : {"", "0", "29", "7.0", "-3", "100", " 7"})
        EXPECT_FALSE(kelbrin::fit_days_value(wrong)) << wrong;
}

TEST(Options, Ut1UtcLiesStrictlyWithinOneSecond) {
    EXPECT_EQ(kelbrin::ut1_utc_value("-0.242"), -0.242);
    for (const char* wrong : {"1", "-1.0", "0.2s", "", "nan"}) EXPECT_FALSE(kelbrin::ut1_utc_value(wrong)) << wrong;
}

} // namespace
