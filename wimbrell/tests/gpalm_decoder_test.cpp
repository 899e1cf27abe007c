#include "wimbrell/gpalm_decoder.h"
#include "wimbrell/yuma_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace wimbrell {
namespace {

const std::string example =
    "$GPALM,1,1,15,135,00,441D,4E,16BE,FD5E,A10C9F,4A2DA4,686E81,58CBE1,0A4,001*4C\n";

// The sentence (the example by default) with the field at `index` (1..15)
// replaced.
std::string with_field(int index, const std::string& value, std::string line = example) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = line.find(',', start) + 1;
    std::size_t end = line.find_first_of(",*", start);
    return line.replace(start, end - start, value);
}

// Decodes a copy of line held in a heap block of exactly its size, so that
// a read past its end is caught by the address sanitizer.
bool decode_exact(const std::string& line, GpalmState& state) {
    std::unique_ptr<char[]> copy(new char[line.size() + 1]);
    std::memcpy(copy.get(), line.data(), line.size());
    return decode_gpalm(std::string_view(copy.get(), line.size()), state);
}

yuma::AlmanacRecord decoded(const std::string& line) {
    GpalmState state;
    EXPECT_TRUE(decode_exact(line, state)) << line;
    return state.almanac_table[15];
}

TEST(DecodeGpalm, WorkedExampleGivesTheDocumentedRecordLines) {
    GpalmState state;
    ASSERT_TRUE(decode_gpalm(example, state));
    EXPECT_EQ(state.satellites_found, 1);
    EXPECT_EQ(state.gpalm_week, 135);
    EXPECT_TRUE(state.prn_present[15]);
    EXPECT_EQ(yuma_file_name(state), "YUMA135.TXT");
    EXPECT_EQ(yuma_file_text(state),
              "\n"
              "**wimbrell**   Week 135 almanac for PRN-15   **wimbrell**\n"
              "ID:                         15\n"
              "Health:                     000\n"
              "Eccentricity:               8.3146095276E-03\n"
              "Time of Applicability(s):   3.1948800000E+05\n"
              "Orbital Inclination(rad):   9.7736387478E-01\n"
              "Rate of Right Ascen(r/s):  -7.7031780111E-09\n"
              "SQRT(A) (m^1/2):            5.1535776367E+03\n"
              "Right Ascen at TOA(rad):    2.5631384604E+00\n"
              "Argument of Perigee(rad):   1.8206089930E+00\n"
              "Mean Anom(rad):             2.1793915947E+00\n"
              "Af0(s):                     1.5640258789E-04\n"
              "Af1(s/s):                   3.6379788071E-12\n"
              "week:                       135\n");
}

TEST(DecodeGpalm, FieldScalesAndSigns) {
    constexpr double pi = 3.1415926535898;
    EXPECT_EQ(decoded(with_field(8, "0000")).inclination, pi * 54.0 / 180.0);
    EXPECT_NEAR(decoded(with_field(8, "0000")).inclination, 0.94247779608, 1e-11);
    EXPECT_EQ(decoded(with_field(8, "8000")).inclination, pi * 42.75 / 180.0);
    EXPECT_EQ(decoded(with_field(7, "FF")).time_of_applicability, 1044480.0);
    EXPECT_EQ(decoded(with_field(14, "800")).af0, -0.001953125);
    EXPECT_EQ(decoded(with_field(14, "FFF")).af0, -0x1p-20);
    EXPECT_EQ(decoded(with_field(14, "7FF")).af0, 2047 * 0x1p-20);
    EXPECT_EQ(decoded(with_field(15, "800")).af1, -2048 * 0x1p-38);
    EXPECT_EQ(decoded(with_field(5, "3F")).health, 63);
    EXPECT_EQ(decoded(with_field(10, "FFFFFF")).sqrt_a, 16777215 * 0x1p-11);
    EXPECT_EQ(decoded(with_field(9, "FFFF")).rate_of_right_ascension, pi * (-1 * 0x1p-38 * 180.0) / 180.0);
    EXPECT_EQ(decoded(with_field(13, "800000")).mean_anomaly, -pi);
    EXPECT_EQ(decoded(with_field(12, "000000")).right_ascension_at_toa, 0.0);
}

TEST(DecodeGpalm, LowerCaseHexGivesTheSameRecord) {
    std::string lower =
        "$gpalm,1,1,15,135,00,441d,4e,16be,fd5e,a10c9f,4a2da4,686e81,58cbe1,0a4,001*4c\n";
    GpalmState upper_state, lower_state;
    ASSERT_TRUE(decode_gpalm(example, upper_state));
    ASSERT_TRUE(decode_gpalm(lower, lower_state));
    EXPECT_EQ(yuma_file_text(lower_state), yuma_file_text(upper_state));
}

TEST(ReadAngle24, Extremes) {
    EXPECT_EQ(*read_angle24("800000"), -8388608);
    EXPECT_EQ(*read_angle24("7FFFFF"), 8388607);
    EXPECT_EQ(*read_angle24("4a2da4,"), 0x4a2da4);
    EXPECT_EQ(*read_angle24("FFFFFF"), -1);
    EXPECT_FALSE(read_angle24("7FFFF"));
    EXPECT_FALSE(read_angle24("7FFFF,"));
    EXPECT_FALSE(read_angle24("7FFFG0"));
    EXPECT_FALSE(read_angle24(""));
}

TEST(AlmanacWeek, FullWeeksAreTakenModulo1024) {
    struct Case { std::int64_t received; int week; };
    for (Case c : {Case{0, 0}, Case{135, 135}, Case{1023, 1023}, Case{1024, 0}, Case{1423, 399},
                   Case{2210, 162}, Case{2146, 98}, Case{-5, -5}}) {
        EXPECT_EQ(almanac_week(c.received), c.week) << c.received;
    }
}

TEST(DecodeGpalm, DroppedSentencesChangeNothing) {
    static constexpr char noise[] = "$GPALM,\xff\x00,\x80,15,135,\x01\x02,";
    struct Case { const char* why; std::string line; };
    const Case cases[] = {
        {"PRN 0", with_field(3, "0")},
        {"PRN 33", with_field(3, "33")},
        {"PRN empty", with_field(3, "")},
        {"PRN negative", with_field(3, "-15")},
        {"PRN wrapping to 15 in 16 bits", with_field(3, "65551")},
        {"week empty", with_field(4, "")},
        {"week with a sign", with_field(4, "-5")},
        {"week with a plus", with_field(4, "+135")},
        {"week behind a blank", with_field(4, " 135")},
        {"week with a letter", with_field(4, "135x")},
        {"week without digits", with_field(4, "abc")},
        {"week beyond 64 bits", with_field(4, "44444444444444444444444444")},
        {"health one digit", with_field(5, "0")},
        {"eccentricity short", with_field(6, "441")},
        {"toa non-hex", with_field(7, "4G")},
        {"delta-i with blank", with_field(8, " 16B")},
        {"omega-dot empty", with_field(9, "")},
        {"sqrt(A) short", with_field(10, "A10C9")},
        {"omega non-hex", with_field(11, "4A2DX4")},
        {"node short", with_field(12, "686E")},
        {"mean anomaly empty", with_field(13, "")},
        {"af0 short", with_field(14, "0A")},
        {"af1 cut by the star", with_field(15, "00")},
        {"af1 missing", with_field(15, "")},
        {"fourteen commas", "$GPALM,1,1,15,135,00,441D,4E,16BE,FD5E,A10C9F,4A2DA4,686E81,58CBE1,0A4*4C\n"},
        {"no fields", "$GPALM*4C\n"},
        {"binary noise", std::string(noise, sizeof noise - 1)},
    };
    for (const Case& c : cases) {
        GpalmState state;
        ASSERT_TRUE(decode_gpalm(example, state));
        GpalmState before = state;
        EXPECT_FALSE(decode_exact(c.line, state)) << c.why;
        EXPECT_EQ(state.satellites_found, 1) << c.why;
        EXPECT_EQ(state.gpalm_week, 135) << c.why;
        EXPECT_EQ(state.prn_present, before.prn_present) << c.why;
        EXPECT_EQ(yuma_file_text(state), yuma_file_text(before)) << c.why;
    }
}

TEST(DecodeGpalm, EveryCutOfTheSentenceBeforeItsLastDigitIsDropped) {
    std::size_t last_digit = example.find('*');
    for (std::size_t length = 0; length <= example.size(); ++length) {
        GpalmState state;
        bool stored = decode_exact(example.substr(0, length), state);
        EXPECT_EQ(stored, length >= last_digit) << length;
        EXPECT_EQ(state.satellites_found, stored ? 1 : 0) << length;
    }
}

// Every field at most as wide as the NMEA 0183 ALM sentence makes it: a
// longer hex field (which the checksum cannot tell from a right one), a PRN
// or a week with more digits or anything but digits drops the sentence.
TEST(DecodeGpalm, FieldsWiderThanTheirWidthDropTheSentence) {
    struct Case { int field; const char* text; bool taken; int prn; int week; };
    const Case cases[] = {
        {3, "7", true, 7, 135},      {3, "07", true, 7, 135},     {3, "32", true, 32, 135},
        {3, "007", false, 0, 0},     {3, "01x", false, 0, 0},     {3, " 7", false, 0, 0},
        {3, "+7", false, 0, 0},      {3, "7a", false, 0, 0},
        {4, "0", true, 15, 0},       {4, "0899", true, 15, 899},  {4, "1023", true, 15, 1023},
        {4, "2210", true, 15, 162},  {4, "4095", true, 15, 1023}, {4, "4096", false, 0, 0},
        {4, "65535", false, 0, 0},   {4, "00135", false, 0, 0},   {4, "9999", false, 0, 0},
        {5, "000", false, 0, 0},     {6, "441D77", false, 0, 0},  {7, "4E0", false, 0, 0},
        {8, "16BE0", false, 0, 0},   {9, "FD5E1", false, 0, 0},   {10, "61117b", true, 15, 135},
        {10, "A10C9F0", false, 0, 0}, {11, "4A2DA40", false, 0, 0}, {12, "686E81 ", false, 0, 0},
        {13, "58CBE1F", false, 0, 0}, {14, "0A40", false, 0, 0},  {15, "0010", false, 0, 0},
        {15, "001 ", false, 0, 0},
    };
    for (const Case& c : cases) {
        GpalmState state;
        std::string line = with_field(c.field, c.text);
        EXPECT_EQ(decode_exact(line, state), c.taken) << line;
        EXPECT_EQ(state.satellites_found, c.taken ? 1 : 0) << line;
        if (!c.taken) continue;
        EXPECT_TRUE(state.prn_present[c.prn]) << line;
        EXPECT_EQ(state.almanac_table[c.prn].week, c.week) << line;
        EXPECT_EQ(state.gpalm_week, c.week) << line;
    }
}

TEST(DecodeGpalm, RepeatedPrnReplacesItsRecordAndLastWeekNamesTheFile) {
    GpalmState state;
    ASSERT_TRUE(decode_gpalm(with_field(3, "3"), state));
    ASSERT_TRUE(decode_gpalm(with_field(3, "9", with_field(4, "136")), state));
    ASSERT_TRUE(decode_gpalm(with_field(5, "3F", with_field(3, "3")), state));
    EXPECT_EQ(state.satellites_found, 2);
    EXPECT_EQ(state.almanac_table[3].health, 63);
    EXPECT_EQ(state.almanac_table[3].week, 135);
    EXPECT_EQ(state.almanac_table[9].week, 136);
    EXPECT_EQ(state.gpalm_week, 135);
    EXPECT_EQ(yuma_file_name(state), "YUMA135.TXT");
    std::string text = yuma_file_text(state);
    EXPECT_LT(text.find("PRN-03"), text.find("PRN-09"));
    EXPECT_EQ(text.find("PRN-15"), std::string::npos);
}

} // namespace
} // namespace wimbrell
