// BeiDou D2: the ten pages of subframe 1 built field by field from the
// integers of C29's D1 ephemeris in the F9P log, sent as a geostationary
// satellite's, give the same ephemeris the D1 path gave.
#include "ubx/beidou_d2.h"
#include "ubx/navigation_collector.h"
#include "ubx/tests/d1_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr double pi = 3.1415926535898;

std::vector<std::uint8_t> read_bytes(const std::string& name) {
    std::ifstream in(std::string(UBX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> sfrbx_beidou(int sv_id, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> payload{3, static_cast<std::uint8_t>(sv_id), 0, 0, 10, 0, 2, 0};
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return ubx::encode(0x02, 0x13, payload);
}

std::int64_t raw(double value, int power_of_two, double unit = 1) {
    return std::llround(std::ldexp(value / unit, -power_of_two));
}

// Subframe 1 pages 1 to 10 (BDS-SIS-ICD B1I, section 5.3), page 1 sent at sow.
std::array<ubx_test::D1Bits, 10> d2_pages(const gnss::KeplerianEphemeris& e, std::uint32_t sow) {
    std::array<ubx_test::D1Bits, 10> p;
    for (std::size_t i = 0; i < 10; ++i) {
        p[i].put(0, 11, 0x712);
        p[i].put(15, 3, 1);
        p[i].put_split(18, 8, 30, 12, sow + 3 * static_cast<std::uint32_t>(i));
        p[i].put(42, 4, static_cast<std::int64_t>(i + 1));
    }
    p[0].put(46, 1, e.health);
    p[0].put(47, 5, e.iodc);
    p[0].put(60, 4, e.accuracy_index);
    p[0].put(64, 13, e.week);
    p[0].put_parts({{77, 5}, {90, 12}}, std::llround(e.toc_s / 8));
    p[0].put(102, 10, std::llround(e.tgd1_s / 0.1e-9));
    p[0].put(120, 10, std::llround(e.tgd2_s / 0.1e-9));
    p[2].put_parts({{100, 12}, {120, 12}}, raw(e.af0_s, -33));
    std::int64_t af1 = raw(e.af1, -50);
    p[2].put(132, 4, af1 >> 18);
    p[3].put_parts({{46, 6}, {60, 12}}, af1);
    p[3].put_parts({{72, 10}, {90, 1}}, raw(e.af2_per_s, -66));
    p[3].put(91, 5, e.iode);
    p[3].put(96, 16, raw(e.delta_n_rad_per_s, -43, pi));
    std::int64_t cuc = raw(e.cuc_rad, -31);
    p[3].put(120, 14, cuc >> 4);
    p[4].put(46, 4, cuc);
    p[4].put_parts({{50, 2}, {60, 22}, {90, 8}}, raw(e.m0_rad, -31, pi));
    p[4].put_parts({{98, 14}, {120, 4}}, raw(e.cus_rad, -31));
    std::int64_t ecc = raw(e.eccentricity, -33);
    p[4].put(124, 10, ecc >> 22);
    p[5].put_parts({{46, 6}, {60, 16}}, ecc);
    p[5].put_parts({{76, 6}, {90, 22}, {120, 4}}, raw(e.sqrt_a_m, -19));
    std::int64_t cic = raw(e.cic_rad, -31);
    p[5].put(124, 10, cic >> 8);
    p[6].put_parts({{46, 6}, {60, 2}}, cic);
    p[6].put(62, 18, raw(e.cis_rad, -31));
    p[6].put_parts({{80, 2}, {90, 15}}, std::llround(e.toe_s / 8));
    std::int64_t i0 = raw(e.i0_rad, -31, pi);
    p[6].put_parts({{105, 7}, {120, 14}}, i0 >> 11);
    p[7].put_parts({{46, 6}, {60, 5}}, i0);
    p[7].put_parts({{65, 17}, {90, 1}}, raw(e.crc_m, -6));
    p[7].put(91, 18, raw(e.crs_m, -6));
    std::int64_t omega_dot = raw(e.omega_dot_rad_per_s, -43, pi);
    p[7].put_parts({{109, 3}, {120, 16}}, omega_dot >> 5);
    p[8].put(46, 5, omega_dot);
    p[8].put_parts({{51, 1}, {60, 22}, {90, 9}}, raw(e.omega0_rad, -31, pi));
    std::int64_t omega = raw(e.omega_rad, -31, pi);
    p[8].put_parts({{99, 13}, {120, 14}}, omega >> 5);
    p[9].put(46, 5, omega);
    p[9].put_parts({{51, 1}, {60, 13}}, raw(e.idot_rad_per_s, -43, pi));
    return p;
}

TEST(BeidouD2, SubframeOnePagesGiveTheEphemerisD1Gives) {
    auto log = read_bytes("gpsd_ublox-zed-f9p-sfrbx.log");
    auto from_log = ubx::collect(log).ephemerides(2109);
    ASSERT_EQ(from_log.back().prn, 29);
    const gnss::KeplerianEphemeris c29 = from_log.back();
    ASSERT_EQ(c29.message, std::string("D1"));
    std::uint32_t sow = static_cast<std::uint32_t>(*c29.transmission_s);
    auto pages = d2_pages(c29, sow);

    ubx::NavigationCollector collector;
    for (const auto& page : pages) ASSERT_TRUE(ubx::d1_bch_holds([&] {
        std::array<std::uint32_t, 10> w{};
        auto words = page.words();
        std::copy(words.begin(), words.end(), w.begin());
        return w;
    }()));
    for (const auto& page : pages) {
        auto frame = sfrbx_beidou(3, page.words());
        for (const ubx::Frame& f : ubx::decode_all(frame)) collector.take(f);
    }
    EXPECT_TRUE(collector.problems().empty());
    auto ephemerides = collector.ephemerides(2109);
    ASSERT_EQ(ephemerides.size(), 1u);
    gnss::KeplerianEphemeris c03 = ephemerides[0];
    EXPECT_EQ(c03.prn, 3);
    EXPECT_EQ(c03.message, std::string("D2"));
    // Every other value as D1 gave it.
    c03.prn = 29;
    c03.message = c29.message;
    auto values = [](const gnss::KeplerianEphemeris& e) {
        return std::vector<double>{double(e.week), e.toc_s, e.toe_s, e.af0_s, e.af1, e.af2_per_s, double(e.iode),
                                   double(e.iodc), e.sqrt_a_m, e.eccentricity, e.i0_rad, e.omega0_rad, e.omega_rad,
                                   e.m0_rad, e.delta_n_rad_per_s, e.idot_rad_per_s, e.omega_dot_rad_per_s, e.cuc_rad,
                                   e.cus_rad, e.crc_m, e.crs_m, e.cic_rad, e.cis_rad, e.tgd1_s, e.tgd2_s,
                                   double(e.health), double(e.accuracy_index), *e.transmission_s};
    };
    EXPECT_EQ(values(c03), values(c29));

    // A page of another pass (its SOW not 3 s after the one before) in the
    // middle: no ephemeris until a whole pass came.
    ubx::NavigationCollector broken;
    auto later = d2_pages(c29, sow + 60);
    for (std::size_t i = 0; i < 10; ++i) {
        auto frame = sfrbx_beidou(3, (i == 4 ? later[i] : pages[i]).words());
        for (const ubx::Frame& f : ubx::decode_all(frame)) broken.take(f);
    }
    EXPECT_TRUE(broken.ephemerides(2109).empty());
    for (const auto& page : later) {
        auto frame = sfrbx_beidou(3, page.words());
        for (const ubx::Frame& f : ubx::decode_all(frame)) broken.take(f);
    }
    EXPECT_EQ(broken.ephemerides(2109).size(), 1u);

    // A toe its 17 bits can hold but no week can (1048568 s): dropped with
    // a line, as a damaged D1 ephemeris would be.
    gnss::KeplerianEphemeris beyond = c29;
    beyond.toe_s = 0x1FFFF * 8.0;
    ubx::NavigationCollector damaged;
    for (const auto& page : d2_pages(beyond, sow)) {
        auto frame = sfrbx_beidou(3, page.words());
        for (const ubx::Frame& f : ubx::decode_all(frame)) damaged.take(f);
    }
    EXPECT_TRUE(damaged.ephemerides(2109).empty());
    ASSERT_EQ(damaged.problems().size(), 1u);
    EXPECT_EQ(damaged.problems()[0], "the ephemeris of C03 gives a reference time beyond the week: dropped");
}

} // namespace
