#include "kelbrin/fitting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FitOption, TakenFromAnyPlaceAndRemoved) {
    struct Case {
        std::vector<std::string> args;
        bool fit;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{"kelbrin", "--fit", "98"}, true, {"kelbrin", "98"}},
        {{"kelbrin", "98", "--fit"}, true, {"kelbrin", "98"}},
        {{"kelbrin", "98"}, false, {"kelbrin", "98"}},
        {{"kelbrin", "--fitted", "98"}, false, {"kelbrin", "--fitted", "98"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(c.args.size());
        EXPECT_EQ(kelbrin::take_fit_option(argc, argv.data()), c.fit) << c.args[1];
        ASSERT_EQ(argc, static_cast<int>(c.left.size())) << c.args[1];
        for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[i], c.left[i]);
        EXPECT_EQ(argv[argc], nullptr);
    }
}

TEST(FitOption, RateOfRightAscensionOnlyWhenANumberStartsTheText) {
    EXPECT_DOUBLE_EQ(*kelbrin::rate_value("  -0.8126052768E-008"), -0.8126052768E-008);
    EXPECT_DOUBLE_EQ(*kelbrin::rate_value("\t+.5e-8 r/s"), 0.5e-8);
    EXPECT_DOUBLE_EQ(*kelbrin::rate_value(" 0"), 0.0);
    for (const char* text : {"", "   ", "  not known", " -", " .", " -.e5", " E-8"})
        EXPECT_FALSE(kelbrin::rate_value(std::string(text))) << '"' << text << '"';
    EXPECT_FALSE(kelbrin::rate_value(std::nullopt));
}

} // namespace
