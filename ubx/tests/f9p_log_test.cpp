#include "orbit/broadcast_ephemeris.h"
#include "ubx/beidou_d1.h"
#include "ubx/galileo_inav.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

std::vector<std::uint8_t> read_bytes(const std::string& name) {
    std::ifstream in(std::string(UBX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int32_t i4(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::int32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<std::uint32_t>(p[at + 3]) << 24);
}

// The F9P log of 2020-06-10 (GPS week 2109) completes E21's word types 1-5
// (from its E1-B and E5b-I pages) and C29's D1 subframes 1-3: each orbit is
// one of its system, its toe near the log's time, and at the time of the
// log it stands above the horizon of the receiver that heard it (its
// position from the log's NAV-PVT).
TEST(F9pLog, EphemeridesStandAboveTheReceiver) {
    auto bytes = read_bytes("gpsd_ublox-zed-f9p-sfrbx.log");
    ubx::NavigationCollector collector = ubx::collect(bytes);
    ASSERT_EQ(collector.full_gps_week(), 2109);
    ASSERT_EQ(collector.problems().size(), 1u);  // the last message is cut
    auto ephemerides = collector.ephemerides(2109);
    ASSERT_EQ(ephemerides.size(), 2u);
    // As RINEX carries them: Galileo's data sources name the pages used (E21
    // came on E1-B and E5b-I), BeiDou's URA index its nominal metres.
    EXPECT_EQ(ephemerides[0].codes, 1 | 4 | 512);
    EXPECT_EQ(ephemerides[1].accuracy_index, 0);
    EXPECT_EQ(ephemerides[1].accuracy_m, 2.0);  // not the range's bound, 2.4

    ubx::Frame pvt;
    for (const ubx::Frame& f : ubx::decode_all(bytes))
        if (f.kind == ubx::Frame::Kind::message && f.message_class == 0x01 && f.message_id == 0x07) pvt = f;
    ASSERT_EQ(pvt.payload.size(), 92u);
    double lon = i4(pvt.payload, 24) * 1e-7 * M_PI / 180, lat = i4(pvt.payload, 28) * 1e-7 * M_PI / 180;
    double h = i4(pvt.payload, 32) * 1e-3;
    // WGS-84 geodetic to Earth-fixed.
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    std::array<double, 3> receiver{(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
                                   (n * (1 - e2) + h) * std::sin(lat)};
    double now_s = collector.newest_gps_time()->seconds_of_week;

    struct Expected {
        char system;
        int prn, week;
        double radius_km, inclination_deg;
    } expected[] = {{'E', 21, 2109, 29600.3, 56}, {'C', 29, 2109 - 1356, 27906.1, 55}};
    for (std::size_t i = 0; i < 2; ++i) {
        const gnss::KeplerianEphemeris& e = ephemerides[i];
        const Expected& x = expected[i];
        SCOPED_TRACE(x.system);
        EXPECT_EQ(e.system, x.system);
        EXPECT_EQ(e.prn, x.prn);
        EXPECT_EQ(e.week, x.week);
        EXPECT_NEAR(e.sqrt_a_m, std::sqrt(x.radius_km * 1e3), 2);
        EXPECT_NEAR(e.i0_rad, x.inclination_deg * M_PI / 180, 0.02);
        EXPECT_LT(e.eccentricity, 0.002);
        EXPECT_EQ(e.health, 0);
        EXPECT_LT(std::fabs(e.toe_s - now_s), 4 * 3600);

        gnss::BroadcastEphemeris b = gnss::broadcast_ephemeris(e);
        auto satellite = orbit::position_ecef_m(b, 2109 * 604800.0 + now_s);
        double up[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
        double d[3] = {satellite[0] - receiver[0], satellite[1] - receiver[1], satellite[2] - receiver[2]};
        double range = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double elevation = std::asin((d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / range);
        EXPECT_GT(elevation, 0.1) << elevation;
        EXPECT_LT(range, x.radius_km * 1e3 - 6371e3 + 3000e3);
    }
}

TEST(GalileoInav, DataSourcesNameTheSignalsOfThePagesUsed) {
    // The F9P's E21 pages all taken as E1-B (sigId 1): 513; as they came,
    // E1-B and E5b-I (sigId 5): 517.
    auto bytes = read_bytes("gpsd_ublox-zed-f9p-sfrbx.log");
    for (bool relabel : {true, false}) {
        ubx::NavigationCollector collector;
        for (ubx::Frame f : ubx::decode_all(bytes)) {
            if (relabel && f.kind == ubx::Frame::Kind::message && f.message_class == 0x02 && f.message_id == 0x13 &&
                f.payload.size() > 2 && f.payload[0] == 2)
                f.payload[2] = 1;
            collector.take(f);
        }
        auto ephemerides = collector.ephemerides(2109);
        ASSERT_EQ(ephemerides.front().system, 'E');
        EXPECT_EQ(ephemerides.front().codes, relabel ? 513 : 517);
    }
}

TEST(GalileoInav, PagesThatFailAreDropped) {
    // E21's word type 1 as the F9P sent it, then with one data bit turned.
    auto bytes = read_bytes("gpsd_ublox-zed-f9p-sfrbx.log");
    std::array<std::uint32_t, 8> words{};
    bool found = false;
    for (const ubx::Frame& f : ubx::decode_all(bytes)) {
        if (f.kind != ubx::Frame::Kind::message || f.message_id != 0x13 || f.payload[0] != 2) continue;
        for (std::size_t i = 0; i < 8; ++i) words[i] = static_cast<std::uint32_t>(i4(f.payload, 8 + 4 * i));
        std::string why;
        auto word = ubx::inav_word(words, why);
        ASSERT_TRUE(word) << why;
        if (word->type == 1) {
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    struct Case {
        const char* name;
        int word, bit;
        const char* why;
    } cases[] = {
        {"a data bit", 1, 7, "a CRC that fails"},
        {"a CRC bit", 6, 20, "a CRC that fails"},
        {"the odd part first", 4, 31, "its even and odd page parts out of order"},
        {"an alert page", 0, 30, "an alert page"},
    };
    for (const Case& c : cases) {
        auto changed = words;
        changed[static_cast<std::size_t>(c.word)] ^= 1u << c.bit;
        std::string why;
        EXPECT_FALSE(ubx::inav_word(changed, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

} // namespace

namespace {

// Any one bit turned in a D1 subframe's BCH-coded part fails its code.
TEST(BeidouD1, BchFindsEveryTurnedBit) {
    auto bytes = read_bytes("gpsd_ublox-zed-f9p-sfrbx.log");
    for (const ubx::Frame& f : ubx::decode_all(bytes)) {
        if (f.kind != ubx::Frame::Kind::message || f.message_id != 0x13 || f.payload[0] != 3) continue;
        std::array<std::uint32_t, 10> words{};
        for (std::size_t i = 0; i < 10; ++i) words[i] = static_cast<std::uint32_t>(i4(f.payload, 8 + 4 * i));
        ASSERT_TRUE(ubx::d1_bch_holds(words));
        for (std::size_t word = 0; word < 10; ++word)
            for (int bit = 0; bit < (word == 0 ? 15 : 30); ++bit) {
                auto changed = words;
                changed[word] ^= 1u << bit;
                EXPECT_FALSE(ubx::d1_bch_holds(changed)) << word << " " << bit;
            }
        return;
    }
    FAIL() << "no BeiDou subframe";
}

} // namespace
