#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string printf_fixed(double value, int width, int precision, text::FixedStyle style) {
    const char* format = style == text::FixedStyle::zero_fill ? "%0*.*f"
                         : style == text::FixedStyle::blank_sign ? "% *.*f" : "%*.*f";
    char text[512];
    std::snprintf(text, sizeof text, format, width, precision, value);
    return text;
}

std::string fixed(double value, int width, int precision, text::FixedStyle style) {
    std::string out = "[";
    text::append_fixed(out, value, width, precision, style);
    return out.substr(1);
}

// Every digit must be printf's: compared over random values in the ranges
// the element lines use, ties of the shortest text, carries into a new
// digit, and values far outside.
TEST(AppendFixed, GivesPrintfDigits) {
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> degrees(-400.0, 400.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, 0.125, 0.00005, 0.12345, 1.00005, 330.03235,
                                  9.99995, 99.999995, 9.5, 999.99995, 102.692984905, 5e-9, 4.9999999e-5,
                                  46133.99506, 51234.56789, 9999999.5, 1e17, 1e23, 1.7976931348623157e308,
                                  4.9e-324, 1e-300, 123456.0};
    for (int i = 0; i < 100000; ++i) values.push_back(degrees(random));
    for (int i = 0; i < 50000; ++i) values.push_back(unit(random) * 1e7);
    for (int i = 0; i < 50000; ++i) {
        // Decimal ties one place beyond 4 and 8 decimals.
        double k = std::floor(unit(random) * 3.6e6);
        values.push_back((k * 10 + 5) / 1e5);
        values.push_back((std::floor(unit(random) * 3.6e10) * 10 + 5) / 1e9);
    }
    struct Use { int width, precision; text::FixedStyle style; };
    const Use uses[] = {{9, 4, text::FixedStyle::blank_sign}, {12, 8, text::FixedStyle::zero_fill},
                        {7, 0, text::FixedStyle::zero_fill}, {11, 8, text::FixedStyle::plain},
                        {13, 10, text::FixedStyle::plain}, {4, 2, text::FixedStyle::blank_sign}};
    int mismatches = 0;
    for (double v : values)
        for (const Use& u : uses)
            if (fixed(v, u.width, u.precision, u.style) != printf_fixed(v, u.width, u.precision, u.style) &&
                ++mismatches < 10)
                ADD_FAILURE() << v << " %" << u.width << "." << u.precision << "f: "
                              << fixed(v, u.width, u.precision, u.style) << " vs "
                              << printf_fixed(v, u.width, u.precision, u.style);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(fixed(std::numeric_limits<double>::infinity(), 9, 4, text::FixedStyle::blank_sign), "      inf");
}

// Reals read bit for bit as strtod reads them: almanac-style texts of
// every length, exponents near the limits of the short way, long mantissas.
TEST(ParseNumbers, RealsReadAsStrtodReadsThem) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 40), digits(0, 20);
    std::vector<std::string> texts = {"0.1139211655E-001", "405504.0000", "-0.2769097477E+001", "5153.623047",
                                      "1E22", "1E23", "123456789012345E-22", "1234567890123456", "0.000000000000000000001",
                                      "9007199254740993", "4.9E-324", "1.7976931348623157E+308", "00000000000000000012.5"};
    char text[128];
    for (int i = 0; i < 100000; ++i) {
        double v = unit(random) * std::pow(10.0, exponent(random));
        std::snprintf(text, sizeof text, i % 2 ? "%.*E" : "%.*f", digits(random), v);
        texts.push_back(text);
    }
    int mismatches = 0;
    for (const std::string& t : texts) {
        double expected = std::strtod(t.c_str(), nullptr);
        auto got = text::parse_real(" " + t + " x");
        bool same = got && std::memcmp(&*got, &expected, sizeof expected) == 0;
        if (!same && ++mismatches < 10) ADD_FAILURE() << t << ": " << (got ? *got : -1.0) << " vs " << expected;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(AppendZeroFilled, AsPercent05d) {
    for (long long v : {0LL, 7LL, -3LL, 12345LL, 123456LL, -12345LL}) {
        std::string out;
        text::append_zero_filled(out, v, 5);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%05lld", v);
        EXPECT_EQ(out, expected);
    }
}

TEST(ParseNumbers, NoNumberIsToldFromZero) {
    EXPECT_EQ(text::parse_real("  0.0"), 0.0);
    EXPECT_EQ(text::parse_real(" abc"), std::nullopt);
    EXPECT_EQ(text::parse_real(" ."), std::nullopt);
    EXPECT_EQ(text::parse_real(" -.5E+1x"), -5.0);
    EXPECT_EQ(text::parse_real("5.E"), 5.0);
    EXPECT_EQ(text::parse_real(" inf"), std::nullopt);
    EXPECT_EQ(text::parse_real("nan"), std::nullopt);
    EXPECT_EQ(text::parse_real("9.9E+999"), HUGE_VAL);
    EXPECT_EQ(text::parse_real("-1E-999"), -0.0);
    EXPECT_EQ(text::parse_real(" 0x1A"), 0.0);  // the rule stops at the x
    EXPECT_EQ(text::parse_integer(" +42abc"), 42);
    EXPECT_EQ(text::parse_integer("-"), std::nullopt);
    // Digits beyond 64 bits are held at the limit, never wrapped into range.
    EXPECT_EQ(text::parse_integer("18446744073709551617"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(text::parse_integer("-99999999999999999999"), std::numeric_limits<std::int64_t>::min());
}

// A value is the number and nothing but blanks after it; the number itself
// reads as the rule reads it.
TEST(ParseNumbers, ValuesAreTheNumberAndBlanksOnly) {
    struct Case { const char* text; std::optional<double> real; std::optional<std::int64_t> integer; };
    const Case cases[] = {
        {" 42 \t\r", 42.0, 42},   {"-.5E+1", -5.0, std::nullopt}, {"12,5", std::nullopt, std::nullopt},
        {" 42abc", std::nullopt, std::nullopt}, {"5.E", std::nullopt, std::nullopt}, {"1e3\v", 1000.0, std::nullopt},
        {"", std::nullopt, std::nullopt},       {"   ", std::nullopt, std::nullopt}, {"- 1", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},    {"0x1A", std::nullopt, std::nullopt}, {"+7", 7.0, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::parse_real_value(c.text), c.real) << '"' << c.text << '"';
        EXPECT_EQ(text::parse_integer_value(c.text), c.integer) << '"' << c.text << '"';
    }
}

} // namespace
