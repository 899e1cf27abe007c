#include "kelbrin/fitting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FitOption, RateOfRightAscensionOnlyWhenANumberStartsTheText) {
    EXPECT_DOUBLE_EQ(*kelbrin::rate_value("  -0.8126052768E-008"), -0.8126052768E-008);
    EXPECT_DOUBLE_EQ(*kelbrin::rate_value("\t+.5e-8 r/s"), 0.5e-8);
    EXPECT_DOUBLE_EQ(*kelbrin::rate_value(" 0"), 0.0);
    for (const char* text : {"", "   ", "  not known", " -", " .", " -.e5", " E-8"})
        EXPECT_FALSE(kelbrin::rate_value(std::string(text))) << '"' << text << '"';
    EXPECT_FALSE(kelbrin::rate_value(std::nullopt));
}

} // namespace
