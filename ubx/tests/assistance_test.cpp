#include "ubx/assistance.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A receiver without an almanac answers each of the 32 polls with the SV
// and week alone: that is no complete almanac.
TEST(Assistance, AidAlmRepliesWithoutAlmanacAreNoAlmanac) {
    ubx::NavigationCollector c;
    for (int sv = 1; sv <= 32; ++sv) {
        Bytes aid;
        put(aid, static_cast<std::uint32_t>(sv), 4);
        put(aid, 2117, 4);
        c.take(ubx::decode_all(ubx::encode(ubx::class_aid, ubx::id_aid_alm, aid)).at(0));
    }
    EXPECT_TRUE(c.problems().empty());
    EXPECT_FALSE(c.gps_almanac_complete());
    EXPECT_TRUE(c.gps_almanac(2117).empty());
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

namespace {

constexpr double semicircle = 3.14159265358979323846;

// The integer a value was scaled from (exact: the values are the broadcast
// integers times powers of two).
std::int64_t integer_of(double value, int power_of_two) {
    return static_cast<std::int64_t>(std::llround(std::ldexp(value, -power_of_two)));
}

// An MGA-GLO-ALM payload holding the almanac's values.
Bytes mga_glo_alm(const gnss::GlonassAlmanac& a) {
    Bytes p{ubx::mga_type_almanac, 0, static_cast<std::uint8_t>(a.slot), 0};
    put(p, static_cast<std::uint64_t>(a.day_in_four_years), 2);
    put(p, 1, 1);  // M: GLONASS-M
    put(p, a.healthy ? 1 : 0, 1);
    put(p, static_cast<std::uint64_t>(integer_of(a.clock_correction_s, -18)), 2);
    put(p, static_cast<std::uint64_t>(integer_of(a.eccentricity, -20)), 2);
    put(p, static_cast<std::uint64_t>(integer_of(a.first_node_longitude_rad / semicircle, -20)), 4);
    put(p, static_cast<std::uint64_t>(integer_of(a.inclination_correction_rad / semicircle, -20)), 4);
    put(p, static_cast<std::uint64_t>(integer_of(a.first_node_time_s, -5)), 4);
    put(p, static_cast<std::uint64_t>(integer_of(a.draconic_period_correction_s, -9)), 4);
    put(p, static_cast<std::uint64_t>(integer_of(a.draconic_period_rate_s_per_rev, -14)), 1);
    put(p, static_cast<std::uint64_t>(a.frequency_channel), 1);
    put(p, static_cast<std::uint64_t>(integer_of(a.argument_of_perigee_rad / semicircle, -15)), 2);
    put(p, 0, 4);
    return p;
}

void expect_same_almanacs(const std::vector<gnss::GlonassAlmanac>& got, const std::vector<gnss::GlonassAlmanac>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].slot);
        const gnss::GlonassAlmanac &g = got[i], &w = want[i];
        EXPECT_EQ(g.slot, w.slot);
        EXPECT_EQ(g.frequency_channel, w.frequency_channel);
        EXPECT_EQ(g.healthy, w.healthy);
        EXPECT_EQ(g.day_in_four_years, w.day_in_four_years);
        EXPECT_EQ(g.four_year_interval, w.four_year_interval);
        EXPECT_EQ(g.first_node_time_s, w.first_node_time_s);
        EXPECT_EQ(g.first_node_longitude_rad, w.first_node_longitude_rad);
        EXPECT_EQ(g.inclination_correction_rad, w.inclination_correction_rad);
        EXPECT_EQ(g.draconic_period_correction_s, w.draconic_period_correction_s);
        EXPECT_EQ(g.draconic_period_rate_s_per_rev, w.draconic_period_rate_s_per_rev);
        EXPECT_EQ(g.eccentricity, w.eccentricity);
        EXPECT_EQ(g.argument_of_perigee_rad, w.argument_of_perigee_rad);
        EXPECT_EQ(g.clock_correction_s, w.clock_correction_s);
    }
}

// The almanacs of the real GLONASS superframe (an M10, 2023-06-28, GPS
// week 2268) sent as MGA-GLO-ALM messages come out value for value: the
// four-year interval from the GPS week when no string 5 dates them, from
// string 5 when one came.
TEST(MgaGloAlm, TheCapturesAlmanacsComeOutTheSame) {
    ubx::NavigationCollector capture = ubx::collect(read_bytes("gpsd_ublox-glo.log"));
    std::vector<gnss::GlonassAlmanac> want = capture.glonass_almanacs();
    ASSERT_EQ(want.size(), 24u);
    Bytes log;
    for (const gnss::GlonassAlmanac& a : want) {
        Bytes frame = ubx::encode(ubx::class_mga, ubx::id_mga_glo, mga_glo_alm(a));
        log.insert(log.end(), frame.begin(), frame.end());
    }
    ubx::NavigationCollector assisted = ubx::collect(log);
    EXPECT_TRUE(assisted.problems().empty());
    EXPECT_EQ(assisted.messages().at("MGA-GLO"), 24);
    EXPECT_TRUE(assisted.glonass_almanacs().empty());  // no week, no string 5: undated
    expect_same_almanacs(assisted.glonass_almanacs(2268), want);
    // The interval that puts the almanac's day (in June 2023) nearest the
    // week: up to two years either way, 2020-2023; four years on, 2024-2027.
    for (auto [week, interval] : {std::pair{2268 - 100, 7}, {2268 + 100, 7}, {2268 + 209, 8}, {2268 - 209, 6}}) {
        auto dated = assisted.glonass_almanacs(week);
        ASSERT_FALSE(dated.empty());
        EXPECT_EQ(dated[0].four_year_interval, interval) << week;
    }
    // Beside the capture's strings: the strings' almanac of a slot stays.
    Bytes both = read_bytes("gpsd_ublox-glo.log");
    gnss::GlonassAlmanac other = want[0];
    other.eccentricity = 0.5;
    Bytes frame = ubx::encode(ubx::class_mga, ubx::id_mga_glo, mga_glo_alm(other));
    both.insert(both.end(), frame.begin(), frame.end());
    expect_same_almanacs(ubx::collect(both).glonass_almanacs(2268), want);
}

TEST(MgaGloAlm, WhatHoldsNoAlmanacIsPassedOver) {
    ubx::NavigationCollector capture = ubx::collect(read_bytes("gpsd_ublox-glo.log"));
    Bytes good = mga_glo_alm(capture.glonass_almanacs().at(0));
    Bytes short_payload(good.begin(), good.end() - 1), slot_25 = good, day_0 = good;
    slot_25[2] = 25;
    day_0[4] = day_0[5] = 0;
    for (const Bytes& p : {short_payload, slot_25, day_0}) {
        ubx::NavigationCollector c;
        Bytes frame = ubx::encode(ubx::class_mga, ubx::id_mga_glo, p);
        for (const ubx::Frame& f : ubx::decode_all(frame)) c.take(f);
        EXPECT_TRUE(c.glonass_almanacs(2268).empty());
        ASSERT_EQ(c.problems().size(), 1u);
        EXPECT_NE(c.problems()[0].find("MGA-GLO-ALM"), std::string::npos) << c.problems()[0];
    }
}

} // namespace
