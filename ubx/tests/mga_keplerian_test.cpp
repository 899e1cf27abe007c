// AssistNow's Galileo, BeiDou and QZSS messages (UBX-MGA-GAL, -BDS, -QZSS):
// payloads built here field by field from the integers of ephemerides and
// almanacs that the broadcast decoders give, read back through the
// collector into the same records.
#include "ubx/mga_keplerian.h"
#include "ubx/navigation_collector.h"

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

// A payload written little-endian, field after field.
struct Payload {
    std::vector<std::uint8_t> bytes;
    Payload& put(std::int64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
};

std::int64_t raw(double value, int power_of_two, double unit = 1) {
    return std::llround(std::ldexp(value / unit, -power_of_two));
}

std::vector<double> values(const gnss::KeplerianEphemeris& e) {
    return {double(e.week), e.toc_s, e.toe_s, e.af0_s, e.af1, e.af2_per_s, double(e.iode), double(e.iodc),
            e.sqrt_a_m, e.eccentricity, e.i0_rad, e.omega0_rad, e.omega_rad, e.m0_rad, e.delta_n_rad_per_s,
            e.idot_rad_per_s, e.omega_dot_rad_per_s, e.cuc_rad, e.cus_rad, e.crc_m, e.crs_m, e.cic_rad, e.cis_rad,
            e.tgd2_s, double(e.health), double(e.accuracy_index), double(e.codes), double(e.almanac)};
}

ubx::NavigationCollector collected(std::uint8_t id, const std::vector<std::vector<std::uint8_t>>& payloads) {
    ubx::NavigationCollector collector;
    for (const auto& p : payloads)
        for (const ubx::Frame& f : ubx::decode_all(ubx::encode(0x13, id, p))) collector.take(f);
    return collector;
}

// UBX-MGA-GAL-EPH and UBX-MGA-BDS-EPH of E21's and C29's ephemerides in the
// F9P log give those ephemerides (the week the reference's).
TEST(MgaKeplerian, EphemeridesAsTheBroadcastGivesThem) {
    auto log = read_bytes("gpsd_ublox-zed-f9p-sfrbx.log");
    auto broadcast = ubx::collect(log).ephemerides(2109);
    ASSERT_EQ(broadcast.size(), 2u);
    gnss::KeplerianEphemeris e21 = broadcast[0], c29 = broadcast[1];
    ASSERT_EQ(e21.prn, 21);
    ASSERT_EQ(c29.prn, 29);

    Payload gal;
    gal.put(1, 1).put(0, 1).put(21, 1).put(0, 1).put(e21.iode, 2).put(raw(e21.delta_n_rad_per_s, -43, pi), 2);
    gal.put(raw(e21.m0_rad, -31, pi), 4).put(raw(e21.eccentricity, -33), 4).put(raw(e21.sqrt_a_m, -19), 4);
    gal.put(raw(e21.omega0_rad, -31, pi), 4).put(raw(e21.i0_rad, -31, pi), 4).put(raw(e21.omega_rad, -31, pi), 4);
    gal.put(raw(e21.omega_dot_rad_per_s, -43, pi), 4).put(raw(e21.idot_rad_per_s, -43, pi), 2);
    gal.put(raw(e21.cuc_rad, -29), 2).put(raw(e21.cus_rad, -29), 2).put(raw(e21.crc_m, -5), 2);
    gal.put(raw(e21.crs_m, -5), 2).put(raw(e21.cic_rad, -29), 2).put(raw(e21.cis_rad, -29), 2);
    gal.put(std::llround(e21.toe_s / 60), 2).put(raw(e21.af0_s, -34), 4).put(raw(e21.af1, -46), 4);
    gal.put(raw(e21.af2_per_s, -59), 1).put(e21.accuracy_index, 1).put(std::llround(e21.toc_s / 60), 2);
    gal.put(raw(e21.tgd2_s, -32), 2).put(0, 2);
    gal.put(e21.health >> 1 & 3, 1).put(e21.health & 1, 1).put(e21.health >> 7 & 3, 1).put(e21.health >> 6 & 1, 1);
    gal.put(0, 4);
    ASSERT_EQ(gal.bytes.size(), 76u);

    Payload bds;
    bds.put(1, 1).put(0, 1).put(29, 1).put(0, 1).put(c29.health, 1).put(c29.iodc, 1);
    bds.put(raw(c29.af2_per_s, -66), 2).put(raw(c29.af1, -50), 4).put(raw(c29.af0_s, -33), 4);
    bds.put(std::llround(c29.toc_s / 8), 4).put(std::llround(c29.tgd1_s / 0.1e-9), 2).put(c29.accuracy_index, 1);
    bds.put(c29.iode, 1).put(std::llround(c29.toe_s / 8), 4).put(raw(c29.sqrt_a_m, -19), 4);
    bds.put(raw(c29.eccentricity, -33), 4).put(raw(c29.omega_rad, -31, pi), 4);
    bds.put(raw(c29.delta_n_rad_per_s, -43, pi), 2).put(raw(c29.idot_rad_per_s, -43, pi), 2);
    bds.put(raw(c29.m0_rad, -31, pi), 4).put(raw(c29.omega0_rad, -31, pi), 4);
    bds.put(raw(c29.omega_dot_rad_per_s, -43, pi), 4).put(raw(c29.i0_rad, -31, pi), 4);
    bds.put(raw(c29.cuc_rad, -31), 4).put(raw(c29.cus_rad, -31), 4).put(raw(c29.crc_m, -6), 4);
    bds.put(raw(c29.crs_m, -6), 4).put(raw(c29.cic_rad, -31), 4).put(raw(c29.cis_rad, -31), 4).put(0, 4);
    ASSERT_EQ(bds.bytes.size(), 88u);

    auto from_gal = collected(ubx::id_mga_gal, {gal.bytes}).ephemerides(2109);
    auto from_bds = collected(ubx::id_mga_bds, {bds.bytes}).ephemerides(2109);
    ASSERT_EQ(from_gal.size(), 1u);
    ASSERT_EQ(from_bds.size(), 1u);
    EXPECT_EQ(values(from_gal[0]), values(e21));
    EXPECT_EQ(std::string(from_gal[0].message), "INAV");
    EXPECT_EQ(from_gal[0].prn, 21);
    c29.tgd2_s = 0;  // not in the message
    EXPECT_EQ(values(from_bds[0]), values(c29));
    EXPECT_EQ(from_bds[0].prn, 29);

    // A message of another length is passed over with a line.
    gal.bytes.pop_back();
    auto short_one = collected(ubx::id_mga_gal, {gal.bytes});
    EXPECT_TRUE(short_one.ephemerides(2109).empty());
    ASSERT_EQ(short_one.problems().size(), 1u);
    EXPECT_NE(short_one.problems()[0].find("MGA-GAL-EPH of 75 bytes"), std::string::npos);
}

// UBX-MGA-GAL-ALM, -BDS-ALM and -QZSS-ALM carry the broadcast almanac's
// integers: each gives the almanac those integers make (its values checked
// by hand, with its system's references), dated by the message's own week.
TEST(MgaKeplerian, AlmanacsWithTheirOwnWeek) {
    Payload gal;  // E04: the hand-checked almanac of the I/NAV almanac test, WNa 1 (GST week 1085)
    gal.put(2, 1).put(0, 1).put(4, 1).put(0, 1).put(5, 1).put(1, 1).put(560, 2);
    gal.put(2048, 2).put(1024, 2).put(-256, 2).put(-16384, 2).put(-100, 2).put(16384, 2).put(1, 2);
    gal.put(-1, 2).put(3, 2).put(2, 1).put(1, 1).put(0, 4);
    ASSERT_EQ(gal.bytes.size(), 32u);

    Payload bds;  // C03, a GEO: delta i from 0
    bds.put(2, 1).put(0, 1).put(3, 1).put(0, 1).put(753 % 256, 1).put(84, 1).put(2048, 2);
    bds.put(static_cast<std::int64_t>(6493.0 * 2048), 4).put(64, 4).put(1 << 22, 4).put(-(1 << 21), 4);
    bds.put(1 << 20, 4).put(-1000, 4).put(5, 2).put(-5, 2).put(0, 4);
    ASSERT_EQ(bds.bytes.size(), 40u);

    Payload qzss;  // J01: e above 0.06, i from 0.25 semicircles
    qzss.put(2, 1).put(0, 1).put(1, 1).put(0, 1).put(33094, 2).put(2109 % 256, 1).put(84, 1).put(-9839, 2);
    qzss.put(-177, 2).put(static_cast<std::int64_t>(6493.5 * 2048), 4).put(0, 4).put(0, 4).put(0, 4);
    qzss.put(0, 2).put(0, 2).put(0, 4);
    ASSERT_EQ(qzss.bytes.size(), 36u);

    auto e = collected(ubx::id_mga_gal, {gal.bytes}).almanacs(2109);
    auto c = collected(ubx::id_mga_bds, {bds.bytes}).almanacs(2109);
    auto j = collected(ubx::id_mga_qzss, {qzss.bytes}).almanacs(2109);
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(j.size(), 1u);

    EXPECT_EQ(e[0].prn, 4);
    EXPECT_TRUE(e[0].almanac);
    EXPECT_EQ(e[0].week, 2109);
    EXPECT_EQ(e[0].toe_s, 560 * 600.0);
    EXPECT_DOUBLE_EQ(e[0].sqrt_a_m, std::sqrt(29600000.0) + 4);
    EXPECT_DOUBLE_EQ(e[0].eccentricity, 1.0 / 64);
    EXPECT_DOUBLE_EQ(e[0].i0_rad, (56.0 / 180 - 1.0 / 64) * pi);
    EXPECT_DOUBLE_EQ(e[0].omega0_rad, -pi / 2);
    EXPECT_DOUBLE_EQ(e[0].omega_rad, pi / 2);
    EXPECT_DOUBLE_EQ(e[0].m0_rad, std::ldexp(pi, -15));
    EXPECT_EQ(e[0].health, 2 << 1 | 1 << 7);

    EXPECT_EQ(c[0].prn, 3);
    EXPECT_EQ(c[0].week, 753);
    EXPECT_EQ(c[0].toe_s, 84 * 4096.0);
    EXPECT_DOUBLE_EQ(c[0].i0_rad, std::ldexp(pi, -8));
    EXPECT_DOUBLE_EQ(c[0].eccentricity, std::ldexp(1, -15));
    EXPECT_DOUBLE_EQ(c[0].omega_rad, pi / 2);
    EXPECT_DOUBLE_EQ(c[0].m0_rad, -pi / 4);
    EXPECT_DOUBLE_EQ(c[0].omega0_rad, pi / 8);
    EXPECT_DOUBLE_EQ(c[0].omega_dot_rad_per_s, -1000 * std::ldexp(pi, -38));
    EXPECT_DOUBLE_EQ(c[0].af0_s, 5 * std::ldexp(1, -20));
    EXPECT_DOUBLE_EQ(c[0].af1, -5 * std::ldexp(1, -38));

    // Values no orbit has: dropped with a line each.
    struct Bad {
        const char* what;
        std::size_t at;
        std::int64_t value;
        int size;
    } bad[] = {{"toa beyond the week (200 x 4096 s)", 5, 200, 1}, {"eccentricity above 1", 12, 1 << 22, 4},
               {"SQRT(A) under the Earth's surface", 8, 2000 * 2048, 4}};
    for (const Bad& b : bad) {
        Payload changed = bds;
        for (int i = 0; i < b.size; ++i) changed.bytes[b.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b.value >> (8 * i));
        auto collector = collected(ubx::id_mga_bds, {changed.bytes});
        EXPECT_TRUE(collector.almanacs(2109).empty()) << b.what;
        ASSERT_EQ(collector.problems().size(), 1u) << b.what;
        EXPECT_NE(collector.problems()[0].find("MGA-BDS-ALM of C03 gives no orbit: dropped"), std::string::npos)
            << collector.problems()[0];
    }

    EXPECT_EQ(j[0].system, 'J');
    EXPECT_EQ(j[0].prn, 1);
    EXPECT_EQ(j[0].week, 2109);
    EXPECT_DOUBLE_EQ(j[0].eccentricity, 0.06 + 33094 * std::ldexp(1, -21));
    EXPECT_DOUBLE_EQ(j[0].i0_rad, (0.25 - 9839 * std::ldexp(1, -19)) * pi);
}

} // namespace
