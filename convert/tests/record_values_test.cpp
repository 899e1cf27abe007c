#include "convert/record_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace convert;

// The worked example's value texts, as a USCG almanac carries them.
RecordLines example_lines() {
    static const char* const texts[] = {"  07", "  0.5123456789E-002", " 405504.0000", "   0.9612345678",
                                        "  5153.654300", "   0.2345678901E+001", "   0.8765432100",
                                        "  -0.2468013579E+001", "  261"};
    RecordLines lines;
    for (std::size_t k = 0; k < lines.size(); ++k) lines[k].value_text = texts[k];
    return lines;
}

TEST(RecordValues, WorkedExampleIsRead) {
    convert::RecordValues v;
    EXPECT_EQ(read_record_values(example_lines(), v), std::nullopt);
    EXPECT_EQ(v.prn, 7);
    EXPECT_EQ(v.eccentricity, 0.5123456789E-002);
    EXPECT_EQ(v.time_of_applicability, 405504.0);
    EXPECT_EQ(v.sqrt_a, 5153.654300);
    EXPECT_EQ(v.mean_anomaly, -2.468013579);
    EXPECT_EQ(v.week, 261);
}

TEST(RecordValues, ValuesThatMakeNoValidSetAreRefusedByTheirKeyword) {
    struct Case { std::size_t keyword; const char* text; bool refused; };
    const Case cases[] = {
        {0, " abc", true}, {0, " 0", true}, {0, " 1", false}, {0, " 32767", false}, {0, " 32768", true},
        {0, " 100000", true}, {0, " 65543", true},  // would be 7 in 16 bits
        {0, " 18446744073709551623", true},          // would be 7 in 64 bits
        {1, " -0.0001", true}, {1, " 0", false}, {1, " 0.99999994", false}, {1, " 0.99999995", true},
        {1, " 1.5", true}, {1, " no number", true},
        {2, " -1", true}, {2, " 0", false}, {2, " 604799.9", false}, {2, " 604800", true},
        {3, " -0.01", true}, {3, " 3.14159", false}, {3, " 3.1416", true}, {3, " 7.0", true}, {3, " 1E300", true},
        {4, " 2525.9", true}, {4, " 2526", false}, {4, " 20000", false}, {4, " 20000.1", true},
        {4, " 1", true}, {4, " -5153.6", true}, {4, " 0", true}, {4, "", true},
        {5, " -6.2831", false}, {5, " -6.2832", true}, {6, " 6.2832", true}, {7, " 9.9E+999", true},
        {8, " -1", true}, {8, " 0", false}, {8, " x", true}, {8, " 99999999999", true},
    };
    for (const Case& c : cases) {
        RecordLines lines = example_lines();
        lines[c.keyword].value_text = c.text;
        convert::RecordValues v;
        auto bad = read_record_values(lines, v);
        if (c.refused) EXPECT_EQ(bad, c.keyword) << record_keywords[c.keyword] << c.text;
        else EXPECT_EQ(bad, std::nullopt) << record_keywords[c.keyword] << c.text;
    }
}

// A value is its number and nothing but blanks after it: a decimal comma or
// anything else behind the number refuses the record by that keyword
// instead of reading the number's prefix.
TEST(RecordValues, AnythingButBlanksAfterTheNumberIsRefused) {
    struct Case { std::size_t keyword; const char* text; bool refused; };
    const Case cases[] = {
        {3, "   0,9867", true},          {3, "   0.9867 rad", true},   {3, "   0.9867 \t \r\v\f", false},
        {3, "   0.9867.5", true},        {3, "   0.98E", true},        {3, "   0.98E-1x", true},
        {1, "  0.5E-002 0.1", true},     {1, "  0.5E-002;", true},     {1, "  0.5E-002\t\t", false},
        {0, "  01x", true},              {0, "  7.0", true},           {0, "  +7  ", false},
        {4, "  5153,6543", true},        {8, "  261 weeks", true},     {8, "  261\t", false},
        {7, "  -0.24680E+001-", true},   {2, "  405504.0000 s", true},
    };
    for (const Case& c : cases) {
        RecordLines lines = example_lines();
        lines[c.keyword].value_text = c.text;
        convert::RecordValues v;
        auto bad = read_record_values(lines, v);
        if (c.refused) EXPECT_EQ(bad, c.keyword) << record_keywords[c.keyword] << '"' << c.text << '"';
        else EXPECT_EQ(bad, std::nullopt) << record_keywords[c.keyword] << '"' << c.text << '"';
    }
}

// "-0.0000000000E+000" is zero: no minus sign can reach the element lines.
TEST(RecordValues, NegativeZeroIsZero) {
    RecordLines lines = example_lines();
    for (std::size_t k : {1, 3, 5, 6, 7}) lines[k].value_text = " -0.0000000000E+000";
    convert::RecordValues v;
    ASSERT_EQ(read_record_values(lines, v), std::nullopt);
    for (double value : {v.eccentricity, v.inclination, v.right_ascension_at_toa, v.argument_of_perigee, v.mean_anomaly})
        EXPECT_FALSE(std::signbit(value));
}

TEST(RecordValues, NulByteAndFirstBadValue) {
    RecordLines lines = example_lines();
    lines[6].holds_nul = true;
    lines[7].value_text = " x";
    convert::RecordValues v;
    EXPECT_EQ(read_record_values(lines, v), 6u);
    lines[6].holds_nul = false;
    EXPECT_EQ(read_record_values(lines, v), 7u);
}

TEST(RecordValues, TextsAsMessagesShowThem) {
    EXPECT_EQ(value_for_messages("   0.5123456789E-002  "), "0.5123456789E-002");
    EXPECT_EQ(value_for_messages(" 1234567890123456789012345"), "12345678901234567890");
    EXPECT_EQ(value_for_messages(std::string(" 1\0\x1b[2J\xff", 8)), "1??[2J?");
    EXPECT_EQ(prn_for_messages(" 100000"), 100000);
    EXPECT_EQ(prn_for_messages(" none"), 0);
}

} // namespace
