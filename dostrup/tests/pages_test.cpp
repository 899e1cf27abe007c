/*
 * Tests three things: the decoding of almanac pages into YUMA records, the widening of an 8-bit
 * receiver week by the clock's year, and the writing of the YUMA file from the global page table.
 * The decoding tests start from one example page and change single bytes of it. The file tests
 * clear dostrup::page_table and page_count in SetUp. They fill entries through put_satellite and
 * put_reference, which uses the 33rd entry, index 32, for the reference toa and week. Each then
 * reads the CRLF file back from its scratch directory.
 */
#include "dostrup/pages.h"
#include "dostrup/tests/fatal_for_tests.h"
#include "text/number_text.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using dostrup::AlmanacPage;

// Copies the listed values into page.data in order from index 0, so callers pass no more values
// than a page holds (24 here).
AlmanacPage page_of(std::initializer_list<int> bytes) {
    AlmanacPage page;
    int i = 0;
    for (int b : bytes) page.data[i++] = static_cast<std::uint8_t>(b);
    return page;
}

// The example page: satellite 1, toa 144.
const AlmanacPage example = page_of({0x41, 0x27, 0x10, 0x90, 0x0A, 0x3D, 0xFD, 0x4A, 0x00, 0xA1, 0x0D, 0x8E,
                                     0x3F, 0x12, 0x34, 0x80, 0x00, 0x01, 0xC0, 0x00, 0x00, 0x02, 0xFF, 0xEC});

// Doubles are compared through their %.10E text, so each expectation pins eleven significant
// digits and nothing finer.
std::string e(double value) { return text::format_text("%.10E", value); }

TEST(PageDecoding, ExamplePage) {
    // The week comes from the caller, not from the page: the 62 passed here comes back unchanged
    // in r.week.
    yuma::AlmanacRecord r = dostrup::decode_page(example, 62);
    EXPECT_EQ(r.prn, 1);
    EXPECT_EQ(r.health, 0);
    EXPECT_EQ(r.week, 62);
    EXPECT_EQ(e(r.eccentricity), "4.7683715820E-03");
    EXPECT_EQ(e(r.time_of_applicability), "5.8982400000E+05");
    EXPECT_EQ(e(r.inclination), "9.5818312282E-01");
    EXPECT_EQ(e(r.rate_of_right_ascension), "-7.9317589610E-09");
    EXPECT_EQ(e(r.sqrt_a), "5.1536943359E+03");
    EXPECT_EQ(e(r.right_ascension_at_toa), "1.5479978369E+00");
    EXPECT_EQ(e(r.argument_of_perigee), "-3.1415922791E+00");
    EXPECT_EQ(e(r.mean_anomaly), "-1.5707963268E+00");
    EXPECT_EQ(e(r.af0), "1.8119812012E-05");
    EXPECT_EQ(e(r.af1), "-3.6379788071E-12");
}

TEST(PageDecoding, DataIdBitsIgnoredAndClockBitsSigned) {
    AlmanacPage page = example;
    // Only the low bits of byte 0 give the id: with the upper bits cleared (0x01) and set (the
    // example's first byte), both pages say satellite 1.
    page.data[0] = 0x01;
    EXPECT_EQ(dostrup::satellite_id(page), 1);
    EXPECT_EQ(dostrup::satellite_id(example), 1);

    page.data[21] = 0xFF;  // af0 bits 10-3 all set
    page.data[22] = 0x00;
    page.data[23] = 0x1C;  // af0 bits 2-0 set, af1 bits 2-0 clear
    yuma::AlmanacRecord r = dostrup::decode_page(page, 0);
    // All eleven af0 bits set must decode as a negative value, not as the largest positive one;
    // with byte 22 zero and af1's bits clear, af1 is exactly 0.
    EXPECT_EQ(r.af0, -9.5367431640625e-07);
    EXPECT_EQ(r.af1, 0.0);

    page.data[22] = 0x7F;
    page.data[23] = 0xE0;  // af1 = 127 * 8 + 7, the largest
    // The largest positive af1 must come out exactly as 1023 times its scale: the comparison is
    // exact, not by text.
    EXPECT_EQ(dostrup::decode_page(page, 0).af1, 1023 * 3.637978807091713e-12);
}

TEST(PageDecoding, StoredPiIsUsed) {
    AlmanacPage page = example;
    page.data[12] = 0x80;  // OMEGA0 = -1 semicircle
    page.data[13] = 0x00;
    page.data[14] = 0x00;
    yuma::AlmanacRecord r = dostrup::decode_page(page, 0);
    // The decoder multiplies by the stored constant 3.1415926535898, so -1 semicircle gives
    // exactly that value; the next check shows it differs from M_PI.
    EXPECT_EQ(r.right_ascension_at_toa, -3.1415926535898);
    EXPECT_NE(r.right_ascension_at_toa, -M_PI);
}

TEST(WidenReceiverWeek, ByHalfAndClockYear) {
    struct Case { int week_8bit, year, expected; };
    const Case cases[] = {
        {0, 1999, 0},      {127, 2002, 127},  {0, 2003, 256},    {127, 2005, 383},
        {127, 2006, 383},  {0, 2007, 512},    {127, 2011, 639},  {0, 2012, 768},
        {50, 2016, 818},   {50, 2017, 50},    {127, 2021, 127},  {92, 2022, 348},
        {127, 2026, 383},  {0, 2027, 512},    {127, 2031, 639},  {0, 2032, 768},
        {127, 2036, 895},
        {128, 1999, 128},  {200, 2004, 200},  {128, 2005, 384},  {255, 2009, 511},
        {128, 2010, 640},  {255, 2014, 767},  {128, 2015, 896},  {200, 2019, 968},
        {200, 2020, 200},  {148, 2022, 148},  {255, 2024, 255},  {128, 2025, 384},
        {255, 2029, 511},  {128, 2030, 640},  {255, 2033, 767},
        // Upper weeks in 2034..2036 belong to the block that starts at 768.
        {128, 2034, 896},  {200, 2035, 968},  {255, 2036, 1023},
    };
    // The year chooses the 256-week block for each half of the 8-bit range, wrapping past 1023.
    // For example, in 2022 week 92 goes to 256 + 92 = 348, while week 148 stays in block 0; in
    // 2017 week 50 has wrapped back to 50.
    for (const Case& c : cases)
        EXPECT_EQ(dostrup::widen_receiver_week(c.week_8bit, c.year), c.expected)
            << "week " << c.week_8bit << " year " << c.year;
}

// Each test writes in a scratch directory of its own and starts from an
// empty page table.
class YumaFileTest : public test_support::ScratchDirectoryTest {
protected:
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        // page_table and page_count are globals shared by every test, so each test begins with all
        // entries zeroed.
        for (dostrup::AlmanacPage& page : dostrup::page_table) page = {};
        dostrup::page_count = 0;
    }
    void TearDown() override {
        // Any output file still open from a failed or fatal write is dropped before the scratch
        // directory goes.
        dostrup::output_file.discard();
        ScratchDirectoryTest::TearDown();
    }
    static std::string crlf(const std::string& text) {
        // Puts '\r' before each '\n', so expected text written with '\n' matches the file's DOS
        // line ends.
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }
    // Satellite page for PRN prn at its own position.
    static void put_satellite(int prn, int toa_units, int health) {
        // Byte 0 gets 0x40 | prn, as in the example's first byte, byte 3 the toa units and byte 8
        // the health. The page goes to index prn - 1 because the writer only takes entries that
        // carry their own PRN; prn must be 1 to 32.
        AlmanacPage page = example;
        page.data[0] = static_cast<std::uint8_t>(0x40 | prn);
        page.data[3] = static_cast<std::uint8_t>(toa_units);
        page.data[8] = static_cast<std::uint8_t>(health);
        dostrup::page_table[prn - 1] = page;
    }
    static void put_reference(int toa_units, int week_8bit) {
        // Entry 32 supplies the header: byte 1 is the toa in units (144 units are shown as 589824
        // s, 4096 s each) and byte 2 is the 8-bit week.
        dostrup::page_table[32].data[1] = static_cast<std::uint8_t>(toa_units);
        dostrup::page_table[32].data[2] = static_cast<std::uint8_t>(week_8bit);
    }
    static std::string record(int prn, int week, int health) {
        // The expected record is the example decoded for the given week, with prn and health
        // replaced. With toa 144 passed to put_satellite, the example's other fields are
        // unchanged.
        yuma::AlmanacRecord r = dostrup::decode_page(example, week);
        r.prn = static_cast<std::int16_t>(prn);
        r.health = static_cast<std::int16_t>(health);
        return yuma::record_lines(r, yuma::RecordWriter::dostrup);
    }

};

TEST_F(YumaFileTest, EmptyTableGivesSummaryOnly) {
    // Even an empty table writes a file. Its week and toa come from the zeroed reference entry as
    // 0, and it has no health list and no records.
    dostrup::YumaFileResult result = dostrup::write_yuma_file(2020);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.almanac_week, 0);
    EXPECT_EQ(result.file_name, "YUMA0.TXT");
    EXPECT_EQ(read("YUMA0.TXT"),
              "GPS Almanac Week 0 (8bit) translates in <2020> to Week 0 (10bit) \r\n\r\n"
              "ToA    0 (secs)        0 (units)\r\n\r\n"
              "Active NAVSTAR Space Vehicles = 0\r\n\r\n");
}

TEST_F(YumaFileTest, ActiveSatellitesHealthListAndRecords) {
    put_reference(144, 5);
    put_satellite(3, 144, 0);
    put_satellite(7, 144, 63);
    // Three active satellites; only 7 and 32 have non-zero health, and they are listed in PRN
    // order with the health right-aligned.
    put_satellite(32, 144, 255);
    // Entries that do not carry their own PRN are skipped.
    dostrup::page_table[10] = example;  // says PRN 1 at position 11
    // Entry 11 has only a toa byte set, so it carries no PRN of its own and is skipped like entry
    // 10.
    dostrup::page_table[11].data[3] = 99;

    dostrup::YumaFileResult result = dostrup::write_yuma_file(2001);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.almanac_week, 5);
    EXPECT_EQ(result.file_name, "YUMA5.TXT");
    std::string expected =
        "GPS Almanac Week 5 (8bit) translates in <2001> to Week 5 (10bit) \n\n"
        "ToA    589824 (secs)        144 (units)\n\n"
        "Active NAVSTAR Space Vehicles = 3\n\n"
        "Satellite(s) with NON Zero Health Status\n"
        "PRN = 07  Health =  63\n"
        "PRN = 32  Health = 255\n" +
        record(3, 5, 0) + record(7, 5, 63) + record(32, 5, 255);
    // The whole file, header and records, must use CRLF line ends.
    EXPECT_EQ(read("YUMA5.TXT"), crlf(expected));
}

TEST_F(YumaFileTest, ToaMismatchKeepsTheOldFile) {
    put("YUMA968.TXT", "old almanac\r\n");
    put_reference(144, 200);
    put_satellite(1, 144, 0);
    put_satellite(2, 144, 0);
    // Only PRN 4's toa differs from the reference's 144, and the message names it. Week 200 in
    // 2019 widens to 968, hence the file name.
    put_satellite(4, 143, 0);
    put_satellite(5, 144, 0);
    try {
        dostrup::write_yuma_file(2019);
        FAIL() << "no fatal error";
    } catch (const dostrup::test::FatalError& error) {
        EXPECT_STREQ(error.what(), "PRN 4 Toa not equal to week TOA, Almanac not VALID\n");
    }
    // After the fatal error, the old YUMA968.TXT must be untouched and must be the only entry in
    // the directory, so no partial or temporary file remains.
    dostrup::output_file.discard();  // as the fatal path does
    EXPECT_EQ(read("YUMA968.TXT"), "old almanac\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST_F(YumaFileTest, FileThatCannotBeCreated) {
    // A directory standing at the file's name makes creation fail. The result still carries the
    // name and reports errno EISDIR.
    std::filesystem::create_directory("YUMA0.TXT");
    dostrup::YumaFileResult result = dostrup::write_yuma_file(2020);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.file_name, "YUMA0.TXT");
    EXPECT_EQ(result.error_number, EISDIR);
}

} // namespace
