#include "orbit/broadcast_ephemeris.h"
#include "ubx/gps_lnav.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::vector<std::uint8_t> read_bytes(const std::string& name) {
    std::ifstream in(std::string(UBX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The integers of the "ALMANAC":{...} object of a gpsd JSON line, by key.
std::map<std::string, long long> almanac_integers(const std::string& line) {
    std::map<std::string, long long> values;
    std::size_t at = line.find("\"ALMANAC\":{");
    if (at == std::string::npos) return values;
    std::size_t end = line.find('}', at);
    at += 11;
    while (at < end) {
        std::size_t key_end = line.find("\":", at + 1);
        std::string key = line.substr(at + 1, key_end - at - 1);
        std::size_t used = 0;
        values[key] = std::stoll(line.substr(key_end + 2), &used);
        at = key_end + 2 + used + 1;
    }
    return values;
}

TEST(GpsLnav, ParityOfBroadcastWords) {
    // The first two words of a subframe as an M8T sent them (D29*, D30* in bits 31-30).
    EXPECT_TRUE(ubx::lnav_parity_holds(0x22C0453B, false, false));
    EXPECT_TRUE(ubx::lnav_parity_holds(0x24048C77, false, false));
    // Any one bit turned fails.
    for (int bit = 0; bit < 30; ++bit) EXPECT_FALSE(ubx::lnav_parity_holds(0x24048C77 ^ (1u << bit), false, false)) << bit;
    // A word sent after D30* = 1 has its data inverted; the parity still holds for the source data.
    std::uint32_t data = (0x24048C77 >> 6) & 0xFFFFFF;
    for (std::uint32_t parity = 0; parity < 64; ++parity) {
        std::uint32_t sent = ((data ^ 0xFFFFFF) << 6) | parity;
        if (ubx::lnav_parity_holds(sent, false, true)) {
            EXPECT_EQ(ubx::lnav_data_bits(sent, true), data);
            return;
        }
    }
    FAIL() << "no parity makes the inverted word hold";
}

// The almanac of a whole 12.5-minute cycle equals, page for page, the raw
// integers the other decoder gives.
TEST(GpsLnav, AlmanacOfAWholeCycleEqualsGpsdsDecoding) {
    ubx::NavigationCollector collector = ubx::collect(read_bytes("gpsd_ublox-ned-m8t-sbfrx3.log"));
    EXPECT_TRUE(collector.problems().empty());
    EXPECT_TRUE(collector.gps_almanac_complete()) << collector.gps_almanac_pages();

    std::map<int, std::map<std::string, long long>> expected;
    std::ifstream chk(std::string(UBX_TEST_DATA_DIR) + "/gpsd_ublox-ned-m8t-sbfrx3.log.chk");
    for (std::string line; std::getline(chk, line);) {
        auto values = almanac_integers(line);
        // SV ID 0 is the dummy page (alternating ones and zeros), which gpsd decodes too.
        if (!values.empty() && values.at("ID") != 0) expected[static_cast<int>(values.at("ID"))] = values;
    }
    ASSERT_EQ(expected.size(), 31u);  // PRN 14 had no satellite
    const auto& pages = collector.gps_almanac_pages_by_sv();
    ASSERT_EQ(pages.size(), expected.size());
    for (const auto& [id, v] : expected) {
        ASSERT_TRUE(pages.count(id)) << id;
        const ubx::LnavAlmanacPage& p = pages.at(id);
        EXPECT_EQ(p.health, v.at("Health")) << id;
        EXPECT_EQ(p.eccentricity, v.at("e")) << id;
        EXPECT_EQ(p.toa, v.at("toa")) << id;
        EXPECT_EQ(p.delta_i, v.at("deltai")) << id;
        EXPECT_EQ(p.omega_dot, v.at("Omegad")) << id;
        EXPECT_EQ(p.sqrt_a, v.at("sqrtA")) << id;
        EXPECT_EQ(p.omega0, v.at("Omega0")) << id;
        EXPECT_EQ(p.omega, v.at("omega")) << id;
        EXPECT_EQ(p.m0, v.at("M0")) << id;
        EXPECT_EQ(p.af0, v.at("af0")) << id;
        EXPECT_EQ(p.af1, v.at("af1")) << id;
    }
    // The week of page 25 (WNa), widened: 2020-08-07 is in GPS week 2117.
    auto almanac = collector.gps_almanac(2117);
    ASSERT_EQ(almanac.size(), 31u);
    EXPECT_EQ(almanac[0].week, 2117);
    EXPECT_EQ(almanac[0].time_of_applicability, 144 * 4096.0);
    EXPECT_EQ(collector.broadcast_gps_week(), 69);
    EXPECT_FALSE(collector.full_gps_week());
}

// Subframes 1 to 3 of SVID 3: the values the other decoder gives as raw
// integers, scaled as IS-GPS-200 scales them.
TEST(GpsLnav, EphemerisOfSubframes1To3) {
    ubx::NavigationCollector collector = ubx::collect(read_bytes("gpsd_ublox-ned-m8t-sbfrx3.log"));
    auto ephemerides = collector.ephemerides(2117);
    ASSERT_EQ(ephemerides.size(), 1u);
    const gnss::KeplerianEphemeris& e = ephemerides[0];
    const double pi = ubx::gps_pi;
    EXPECT_EQ(e.system, 'G');
    EXPECT_EQ(e.prn, 3);
    EXPECT_EQ(e.week, 2117);
    EXPECT_EQ(e.iode, 94);
    EXPECT_EQ(e.iodc, 94);
    EXPECT_EQ(e.toe_s, 27900 * 16.0);
    EXPECT_EQ(e.toc_s, 27900 * 16.0);
    EXPECT_EQ(e.af0_s, std::ldexp(-564075.0, -31));
    EXPECT_EQ(e.af1, std::ldexp(-98.0, -43));
    EXPECT_EQ(e.tgd1_s, std::ldexp(4.0, -31));
    EXPECT_EQ(e.crs_m, std::ldexp(-2629.0, -5));
    EXPECT_EQ(e.delta_n_rad_per_s, std::ldexp(12436.0, -43) * pi);
    EXPECT_EQ(e.m0_rad, std::ldexp(711953732.0, -31) * pi);
    EXPECT_EQ(e.cuc_rad, std::ldexp(-2404.0, -29));
    EXPECT_EQ(e.eccentricity, std::ldexp(26888654.0, -33));
    EXPECT_EQ(e.cus_rad, std::ldexp(3112.0, -29));
    EXPECT_EQ(e.sqrt_a_m, std::ldexp(2702062248.0, -19));
    EXPECT_EQ(e.idot_rad_per_s, std::ldexp(-569.0, -43) * pi);
    EXPECT_EQ(e.cic_rad, std::ldexp(-5.0, -29));
    EXPECT_EQ(e.omega0_rad, std::ldexp(1955503549.0, -31) * pi);
    EXPECT_EQ(e.cis_rad, 0.0);
    EXPECT_EQ(e.i0_rad, std::ldexp(660807403.0, -31) * pi);
    EXPECT_EQ(e.crc_m, std::ldexp(8635.0, -5));
    EXPECT_EQ(e.omega_rad, std::ldexp(559388649.0, -31) * pi);
    EXPECT_EQ(e.omega_dot_rad_per_s, std::ldexp(-22915.0, -43) * pi);
    EXPECT_EQ(e.fit_interval_h, 4);
    // Its orbit: GPS week 2117 plus toe on the GPS scale, a 4-hour fit interval.
    gnss::BroadcastEphemeris b = gnss::broadcast_ephemeris(e);
    EXPECT_EQ(gnss::reference_gps_seconds(b), 2117 * 604800.0 + 446400);
    EXPECT_EQ(b.fit_half_interval_s, 7200);
}

} // namespace

namespace {

// A u-blox 5 of 2008-05-26 (GPS week 1481) sends RXM-SFRB: words of 24 data
// bits, the parity checked by the receiver. Nine of its eleven satellites
// complete subframes 1 to 3 in its 7.6 minutes; each is a GPS orbit whose
// toe lies within two hours of the log's time.
TEST(GpsLnav, SubframesOfAUblox5) {
    ubx::NavigationCollector collector = ubx::collect(read_bytes("rtklib_ubx_20080526.ubx"));
    ASSERT_EQ(collector.problems().size(), 1u);  // the file ends inside a message
    EXPECT_NE(collector.problems()[0].find("cut short"), std::string::npos);
    EXPECT_EQ(collector.messages().at("RXM-SFRB"), 842);
    EXPECT_EQ(collector.broadcast_gps_week(), 1481 - 1024);
    auto ephemerides = collector.ephemerides(1481);
    EXPECT_EQ(collector.complete_ephemerides().at('G').size(), 9u);
    double now_s = collector.newest_gps_time()->seconds_of_week;
    for (const gnss::KeplerianEphemeris& e : ephemerides) {
        SCOPED_TRACE(e.prn);
        EXPECT_EQ(e.week, 1481);
        EXPECT_NEAR(e.sqrt_a_m, 5153.7, 5);
        EXPECT_NEAR(e.i0_rad, 55 * ubx::gps_pi / 180, 0.06);
        EXPECT_LT(e.eccentricity, 0.03);
        EXPECT_LE(std::fabs(e.toe_s - now_s), 7200);
        EXPECT_EQ(e.iode, e.iodc & 0xFF);
    }
}

} // namespace
