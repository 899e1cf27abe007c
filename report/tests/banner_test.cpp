#include "report/banner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace report;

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
