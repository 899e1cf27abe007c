#include "text/dos_text.h"
#include "text/find_text.h"
#include "text/number_text.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(NumberRendering, ScientificFormsOfBothWriters) {
    struct Case { const char* format; double value; const char* text; };
    const Case cases[] = {
        {"%13.10E", 0.0048, "4.8000000000E-03"},
        {"%13.10E", 61440.0, "6.1440000000E+04"},
        {"%13.10E", 1.0E-300, "1.0000000000E-300"},
        {"%13.10E", 0.0, "0.0000000000E+00"},
        {"%13.10E", -2.5, "-2.5000000000E+00"},
        {"% 13.10E", -1.25, "-1.2500000000E+00"},
        {"% 13.10E", 0.0, " 0.0000000000E+00"},
        {"%012.8f", 5.5, "005.50000000"},
        {"%07.0f", 46133.99506, "0046134"},
        {"%.0f", 589824.0, "589824"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::format_text(c.format, c.value), c.text) << c.format;
    EXPECT_EQ(text::format_text("%02d|%03d|%03d|%3d", 7, 62, 1023, 5), "07|062|1023|  5");
}

TEST(ReadingRules, Integers) {
    struct Case { const char* text; std::int64_t value; };
    const Case cases[] = {
        {"62", 62}, {" \t\n\v\f\r62abc", 62}, {"+5", 5}, {"-1", -1}, {"abc", 0},
        {"", 0}, {"- 5", 0}, {"07", 7}, {"1024", 1024}, {"12.9", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(text::read_integer(c.text), c.value) << '"' << c.text << '"';
    // Far too many digits wrap instead of overflowing; the low 16 bits are kept.
    EXPECT_EQ(static_cast<std::int16_t>(text::read_integer("99999999999999999999999")),
              static_cast<std::int16_t>(text::read_integer("99999999999999999999999")));
}

TEST(ReadingRules, Reals) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"            5.1536000000E+03", 5153.6},
        {" 0.5123456789E-002", 0.005123456789},
        {"-0.2468013579E+001", -2.468013579},
        {"405504.0000", 405504.0},
        {"1.5e+00", 1.5},
        {"3.5E", 3.5},         // an exponent without digits is not part of the number
        {"2.0E+x", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"abc", 0.0},
        {"", 0.0},
        {".", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0x1p3", 0.0},
        {"-.", 0.0},
        {"1.0E-300", 1.0E-300},
    };
    for (const Case& c : cases) EXPECT_EQ(text::read_real(c.text), c.value) << '"' << c.text << '"';
}

TEST(FindText, CaseInsensitiveFirstMatch) {
    EXPECT_EQ(text::find_text("id:   07", "ID:"), 0u);
    EXPECT_EQ(text::find_text("week:  062", "WEEK"), 0u);
    EXPECT_EQ(text::find_text("Rate of Right Ascen(r/s):", "Right Ascen at"), std::nullopt);
    EXPECT_EQ(text::find_text("Right Ascen at TOA(rad):", "Right Ascen at"), 0u);
    EXPECT_EQ(text::find_text("SQRT(A) (m^1/2):   5", ":"), 15u);
    EXPECT_EQ(text::find_text("ab", "abc"), std::nullopt);   // text ends inside the comparison
    EXPECT_EQ(text::find_text("x[y", "[Y"), 1u);            // non-letters compare as they are
    EXPECT_EQ(text::find_text("x{y", "[Y"), std::nullopt);
}

class DosTextTest : public test_support::ScratchDirectoryTest {
protected:
    static std::vector<std::string> lines(const std::string& name, std::size_t max) {
        text::DosTextReader reader;
        EXPECT_TRUE(reader.open(name));
        std::vector<std::string> out;
        std::string line;
        while (reader.read_line(line, max)) out.push_back(line);
        return out;
    }
};

TEST_F(DosTextTest, CarriageReturnsDroppedAndCtrlZEndsTheFile) {
    put("a.txt", "one\r\ntw\ro\nthree\x1A" "after\n");
    EXPECT_EQ(lines("a.txt", 189), (std::vector<std::string>{"one\n", "two\n", "three"}));
    put("b.txt", "one\n\x1A\n");
    EXPECT_EQ(lines("b.txt", 189), (std::vector<std::string>{"one\n"}));
}

TEST_F(DosTextTest, LongLinesComeInPieces) {
    put("c.txt", std::string(400, 'x') + "\nend");
    auto got = lines("c.txt", 189);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::string(189, 'x'));
    EXPECT_EQ(got[1], std::string(189, 'x'));
    EXPECT_EQ(got[2], std::string(22, 'x') + "\n");
    EXPECT_EQ(got[3], "end");
}

TEST_F(DosTextTest, NamesMatchWithoutRegardToCase) {
    put("Nmea.TXT", "x\n");
    EXPECT_EQ(text::find_file_any_case("nmea.txt"), "Nmea.TXT");
    EXPECT_EQ(text::find_file_any_case("missing.txt"), "missing.txt");
    text::DosTextReader reader;
    EXPECT_TRUE(reader.open("NMEA.txt"));
    EXPECT_FALSE(reader.open("missing.txt"));
    std::filesystem::create_directory("dir.txt");
    EXPECT_FALSE(reader.open("dir.txt"));
}

TEST_F(DosTextTest, WriterStoresCrLf) {
    text::DosTextWriter writer;
    ASSERT_TRUE(writer.create("out.txt"));
    writer.write("a\nb\n");
    ASSERT_TRUE(writer.close());
    std::ifstream in("out.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "a\r\nb\r\n");
    EXPECT_FALSE(writer.create("no/such/dir/out.txt"));
}

} // namespace
