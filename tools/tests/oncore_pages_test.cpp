// The simulator's almanac pages: quantisation into the page layout, the
// message frame, and the order of the 34 pages.
#include "tools/oncore_pages.h"

#include <gtest/gtest.h>

namespace oncore {
namespace {

TEST(OncorePages, AnAlmanacQuantisesToItsBroadcastBytes) {
    // The values of a record decoded from a known page; quantising them
    // must give that page back, bit for bit.
    yuma::AlmanacRecord a;
    a.prn = 1;
    a.health = 0;
    a.eccentricity = 4.7683715820E-03;
    a.time_of_applicability = 589824;
    a.inclination = 9.5818312282E-01;
    a.rate_of_right_ascension = -7.9317589610E-09;
    a.sqrt_a = 5.1536943359E+03;
    a.right_ascension_at_toa = 1.5479978369E+00;
    a.argument_of_perigee = -3.1415922791E+00;
    a.mean_anomaly = -1.5707963268E+00;
    a.af0 = 1.8119812012E-05;
    a.af1 = -3.6379788071E-12;
    const PageData expected = {0x41, 0x27, 0x10, 0x90, 0x0A, 0x3D, 0xFD, 0x4A, 0x00, 0xA1, 0x0D, 0x8E,
                               0x3F, 0x12, 0x34, 0x80, 0x00, 0x01, 0xC0, 0x00, 0x00, 0x02, 0xFF, 0xEC};
    EXPECT_EQ(satellite_page(quantise(a)), expected);
}

TEST(OncorePages, FieldsOutsideTheirRange) {
    yuma::AlmanacRecord a;
    a.prn = 7;
    a.right_ascension_at_toa = 3.14159265358979;  // +pi wraps to -pi: the same angle
    a.af0 = 1.0;                           // far beyond 11 bits: the largest value
    a.af1 = -1.0;
    a.eccentricity = -0.1;
    AlmanacFields f = quantise(a);
    EXPECT_EQ(f.omega0, -(1 << 23));
    EXPECT_EQ(f.af0, 1023);
    EXPECT_EQ(f.af1, -1024);
    EXPECT_EQ(f.eccentricity, 0);
}

TEST(OncorePages, MessagesCarryHeaderChecksumAndLineEnd) {
    PageData data{};
    data[0] = 0x41;
    data[23] = 0x10;
    Message m = page_message(5, 1, data);
    ASSERT_EQ(m.size(), 33u);
    EXPECT_EQ(std::string(m.begin(), m.begin() + 4), "@@Cb");
    EXPECT_EQ(m[4], 5);
    EXPECT_EQ(m[5], 1);
    EXPECT_EQ(m[30], 'C' ^ 'b' ^ 5 ^ 1 ^ 0x41 ^ 0x10);
    EXPECT_EQ(m[31], '\r');
    EXPECT_EQ(m[32], '\n');
}

TEST(OncorePages, ThirtyFourPagesInTheReceiversOrder) {
    yuma::AlmanacRecord one;
    one.prn = 1;
    one.time_of_applicability = 319488;
    one.sqrt_a = 5153.6;
    yuma::AlmanacRecord thirty;
    thirty.prn = 30;
    thirty.time_of_applicability = 319488;
    thirty.health = 63;
    std::vector<Message> pages = almanac_messages({one, thirty}, 819);
    ASSERT_EQ(pages.size(), 34u);
    const int subframe4[8] = {2, 3, 4, 5, 7, 8, 9, 10};
    for (int i = 0; i < 34; ++i) {
        int subframe = i < 24 || i == 32 ? 5 : 4;
        int page = i < 24 ? i + 1 : i < 32 ? subframe4[i - 24] : 25;
        EXPECT_EQ(pages[i][4], subframe) << i;
        EXPECT_EQ(pages[i][5], page) << i;
        EXPECT_EQ(pages[i][30], page_checksum(pages[i])) << i;
    }
    EXPECT_EQ(pages[0][6] & 0x3F, 1);
    EXPECT_EQ(pages[29][6] & 0x3F, 30);
    EXPECT_EQ(pages[29][6 + 8], 63);
    EXPECT_EQ(pages[1][6] & 0x3F, 0);  // PRN 2 is not in the almanac
    EXPECT_EQ(pages[32][6 + 1], 78);   // toa 319488 s in units of 4096 s
    EXPECT_EQ(pages[32][6 + 2], 819 % 256);
    EXPECT_EQ(pages[33][6] & 0x3F, 63);
}

TEST(OncorePages, ARecordingSplitsIntoItsMessages) {
    std::vector<std::uint8_t> bytes = {'x', 'y'};
    Message a = page_message(5, 1, PageData{});
    Message b = page_message(4, 25, PageData{});
    bytes.insert(bytes.end(), a.begin(), a.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), b.begin(), b.end());
    std::vector<Message> messages = split_recording(bytes);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], Message({'x', 'y'}));
    Message a_and_noise = a;
    a_and_noise.push_back(0);
    EXPECT_EQ(messages[1], a_and_noise);
    EXPECT_EQ(messages[2], b);
}

} // namespace
} // namespace oncore
