#include "ubx/assistance.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const std::string& name) {
    std::ifstream in(std::string(UBX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(Bytes& p, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The M8T log's subframes as data words: subframe 1-3 of SVID 3, and the
// almanac page of each SV ID.
struct LogSubframes {
    std::map<int, ubx::LnavWords> ephemeris;  // by subframe
    std::map<int, ubx::LnavWords> pages;      // by SV ID
};
LogSubframes log_subframes() {
    LogSubframes s;
    for (const ubx::Frame& f : ubx::decode_all(read_bytes("gpsd_ublox-ned-m8t-sbfrx3.log"))) {
        ubx::LnavWords words{};
        for (std::size_t i = 0; i < 10; ++i) {
            std::uint32_t w = f.payload[8 + 4 * i] | f.payload[9 + 4 * i] << 8 | f.payload[10 + 4 * i] << 16 |
                              static_cast<std::uint32_t>(f.payload[11 + 4 * i]) << 24;
            words[i] = ubx::lnav_data_bits(w & 0x3FFFFFFF, (w >> 30) & 1);
        }
        int subframe = ubx::lnav_header(words)->subframe;
        if (subframe <= 3) s.ephemeris.emplace(subframe, words);
        else s.pages.emplace(ubx::lnav_page_sv_id(words), words);
    }
    return s;
}

ubx::NavigationCollector collect(const Bytes& payload, std::uint8_t message_class, std::uint8_t id) {
    ubx::NavigationCollector c;
    auto frames = ubx::decode_all(ubx::encode(message_class, id, payload));
    c.take(frames.at(0));
    return c;
}

void expect_same_orbit(const gnss::KeplerianEphemeris& a, const gnss::KeplerianEphemeris& b) {
    EXPECT_EQ(a.prn, b.prn);
    EXPECT_EQ(a.week, b.week);
    EXPECT_EQ(a.iode, b.iode);
    EXPECT_EQ(a.iodc, b.iodc);
    EXPECT_EQ(a.toe_s, b.toe_s);
    EXPECT_EQ(a.toc_s, b.toc_s);
    EXPECT_EQ(a.af0_s, b.af0_s);
    EXPECT_EQ(a.af1, b.af1);
    EXPECT_EQ(a.tgd1_s, b.tgd1_s);
    EXPECT_EQ(a.sqrt_a_m, b.sqrt_a_m);
    EXPECT_EQ(a.eccentricity, b.eccentricity);
    EXPECT_EQ(a.i0_rad, b.i0_rad);
    EXPECT_EQ(a.omega0_rad, b.omega0_rad);
    EXPECT_EQ(a.omega_rad, b.omega_rad);
    EXPECT_EQ(a.m0_rad, b.m0_rad);
    EXPECT_EQ(a.delta_n_rad_per_s, b.delta_n_rad_per_s);
    EXPECT_EQ(a.idot_rad_per_s, b.idot_rad_per_s);
    EXPECT_EQ(a.omega_dot_rad_per_s, b.omega_dot_rad_per_s);
    EXPECT_EQ(a.cuc_rad, b.cuc_rad);
    EXPECT_EQ(a.cus_rad, b.cus_rad);
    EXPECT_EQ(a.crc_m, b.crc_m);
    EXPECT_EQ(a.crs_m, b.crs_m);
    EXPECT_EQ(a.cic_rad, b.cic_rad);
    EXPECT_EQ(a.cis_rad, b.cis_rad);
    EXPECT_EQ(a.fit_interval_h, b.fit_interval_h);
}

// The ephemeris of SVID 3 as an AID-EPH reply (words 3-10 of subframes 1-3)
// and as an MGA-GPS-EPH (gpsd's raw integers of the same subframes, field
// by field) gives the ephemeris its broadcast subframes give.
TEST(Assistance, EphemerisAsAidEphAndMgaGpsEph) {
    auto broadcast = ubx::collect(read_bytes("gpsd_ublox-ned-m8t-sbfrx3.log")).ephemerides(2117);
    ASSERT_EQ(broadcast.size(), 1u);
    LogSubframes s = log_subframes();

    Bytes aid;
    put(aid, 3, 4);
    put(aid, s.ephemeris.at(1)[1], 4);
    for (int k = 1; k <= 3; ++k)
        for (std::size_t w = 2; w < 10; ++w) put(aid, s.ephemeris.at(k)[w], 4);
    auto from_aid = collect(aid, ubx::class_aid, ubx::id_aid_eph).ephemerides(2117);
    ASSERT_EQ(from_aid.size(), 1u);
    expect_same_orbit(from_aid[0], broadcast[0]);

    // EPHEM1-3 of the .chk: WN 69, IODC 94, ura 0, hlth 0, Tgd 4, toc 27900,
    // af2 0, af1 -98, af0 -564075; IODE 94, Crs -2629, deltan 12436, M0
    // 711953732, Cuc -2404, e 26888654, Cus 3112, sqrtA 2702062248, toe
    // 27900, FIT 0; IDOT -569, Cic -5, Omega0 1955503549, Cis 0, i0
    // 660807403, Crc 8635, omega 559388649, Omegad -22915.
    Bytes mga{1, 0, 3, 0, 0, 0, 0, 4};
    put(mga, 94, 2);
    put(mga, 27900, 2);
    put(mga, 0, 1);
    put(mga, 0, 1);
    put(mga, static_cast<std::uint16_t>(-98), 2);
    put(mga, static_cast<std::uint32_t>(-564075), 4);
    put(mga, static_cast<std::uint16_t>(-2629), 2);
    put(mga, 12436, 2);
    put(mga, 711953732, 4);
    put(mga, static_cast<std::uint16_t>(-2404), 2);
    put(mga, 3112, 2);
    put(mga, 26888654, 4);
    put(mga, 2702062248u, 4);
    put(mga, 27900, 2);
    put(mga, static_cast<std::uint16_t>(-5), 2);
    put(mga, 1955503549, 4);
    put(mga, 0, 2);
    put(mga, 8635, 2);
    put(mga, 660807403, 4);
    put(mga, 559388649, 4);
    put(mga, static_cast<std::uint32_t>(-22915), 4);
    put(mga, static_cast<std::uint16_t>(-569), 2);
    put(mga, 0, 2);
    ASSERT_EQ(mga.size(), 68u);
    auto from_mga = collect(mga, ubx::class_mga, ubx::id_mga_gps).ephemerides(2117);
    ASSERT_EQ(from_mga.size(), 1u);
    expect_same_orbit(from_mga[0], broadcast[0]);
}

// Every SV's page as an AID-ALM reply gives the almanac the broadcast pages
// give, dated by the reply's week; 32 replies make it complete.
TEST(Assistance, AlmanacAsAidAlm) {
    ubx::NavigationCollector broadcast = ubx::collect(read_bytes("gpsd_ublox-ned-m8t-sbfrx3.log"));
    LogSubframes s = log_subframes();
    ubx::NavigationCollector c;
    for (int sv = 1; sv <= 32; ++sv) {
        Bytes aid;
        put(aid, static_cast<std::uint32_t>(sv), 4);
        put(aid, 2117, 4);
        if (s.pages.count(sv) && ubx::lnav_almanac_page(s.pages.at(sv)).sqrt_a != 0)
            for (std::size_t w = 2; w < 10; ++w) put(aid, s.pages.at(sv)[w], 4);
        EXPECT_FALSE(c.gps_almanac_complete());
        c.take(ubx::decode_all(ubx::encode(ubx::class_aid, ubx::id_aid_alm, aid)).at(0));
    }
    EXPECT_TRUE(c.problems().empty());
    EXPECT_TRUE(c.gps_almanac_complete());
    auto expected = broadcast.gps_almanac(2117);
    auto got = c.gps_almanac(2117);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i].prn);
        EXPECT_EQ(got[i].prn, expected[i].prn);
        EXPECT_EQ(got[i].week, 2117);
        EXPECT_EQ(got[i].sqrt_a, expected[i].sqrt_a);
        EXPECT_EQ(got[i].mean_anomaly, expected[i].mean_anomaly);
        EXPECT_EQ(got[i].right_ascension_at_toa, expected[i].right_ascension_at_toa);
        EXPECT_EQ(got[i].af0, expected[i].af0);
    }
}

// MGA-GPS-ALM carries the page's integers; its 8-bit week is widened.
TEST(Assistance, AlmanacAsMgaGpsAlm) {
    // gpsd's page of ID 26: Health 0, e 10116, toa 144, deltai 560, Omegad
    // -720, sqrtA 10554572, Omega0 -850391, omega 556746, M0 5305969, af0
    // 270, af1 2; WNa 69 (2117 mod 256).
    Bytes mga{2, 0, 26, 0};
    put(mga, 10116, 2);
    put(mga, 2117 % 256, 1);
    put(mga, 144, 1);
    put(mga, 560, 2);
    put(mga, static_cast<std::uint16_t>(-720), 2);
    put(mga, 10554572, 4);
    put(mga, static_cast<std::uint32_t>(-850391), 4);
    put(mga, 556746, 4);
    put(mga, 5305969, 4);
    put(mga, 270, 2);
    put(mga, 2, 2);
    put(mga, 0, 4);
    auto almanac = collect(mga, ubx::class_mga, ubx::id_mga_gps).gps_almanac(2100);
    ASSERT_EQ(almanac.size(), 1u);
    auto expected = ubx::collect(read_bytes("gpsd_ublox-ned-m8t-sbfrx3.log")).gps_almanac(2117);
    const yuma::AlmanacRecord* page_26 = nullptr;
    for (const auto& r : expected)
        if (r.prn == 26) page_26 = &r;
    ASSERT_TRUE(page_26);
    EXPECT_EQ(almanac[0].week, 2117);
    EXPECT_EQ(almanac[0].eccentricity, page_26->eccentricity);
    EXPECT_EQ(almanac[0].inclination, page_26->inclination);
    EXPECT_EQ(almanac[0].rate_of_right_ascension, page_26->rate_of_right_ascension);
    EXPECT_EQ(almanac[0].argument_of_perigee, page_26->argument_of_perigee);
    EXPECT_EQ(almanac[0].af1, page_26->af1);
}

} // namespace
