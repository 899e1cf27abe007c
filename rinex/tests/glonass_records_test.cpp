// The RINEX records added beside the Keplerian ones of GPS, Galileo, BeiDou
// and QZSS: GLONASS state vectors (2.x, 3.x, 3.05/4.xx with their fifth
// line), NavIC LNAV and the 2.12 QZSS form. The reader keeps every GLONASS
// record as it stands; which are set aside is for the checks of the data
// (convert/tests/navigation_checks_test.cpp).
#include "rinex/navigation_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

const std::string data_dir = RINEX_TEST_DATA_DIR;

// GPS-UTC as a constant: 16 s in 2012, 18 s from 2017.
rinex::GpsMinusUtc constant(double seconds) {
    return [seconds](double) { return seconds; };
}

rinex::NavigationFile read_ok(const std::string& name, const rinex::GpsMinusUtc& gps_minus_utc) {
    auto result = rinex::read_navigation_file(data_dir + "/" + name, gps_minus_utc);
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << name << ": " << *why;
    return std::holds_alternative<rinex::NavigationFile>(result) ? std::get<rinex::NavigationFile>(result)
                                                                 : rinex::NavigationFile{};
}

const gnss::GlonassEphemeris& glonass(const gnss::Ephemeris& e) {
    return std::get<gnss::GlonassEphemeris>(e.broadcast.orbit);
}

// Seconds since 1980-01-06 00:00:00 of a date and time.
double seconds_of(int days_since_1980_01_06, int hour, int minute) {
    return days_since_1980_01_06 * 86400.0 + hour * 3600.0 + minute * 60.0;
}

TEST(RinexGlonass, EveryFormGivesTheStateHealthChannelAndAge) {
    struct Case {
        std::string name;
        double gps_minus_utc;
        int records;      // GLONASS records read
        // The first record of the file.
        int slot, channel, health, age_days;
        double tb_utc;    // seconds since 1980-01-06 UTC
        double x_km, vy_km_per_s, az_km_per_s2;
    };
    const Case cases[] = {
        // 2.10: " 3 12 10 31  0 15  0.0"; R13's record at 10:45 gives channel 254.
        {"rtklib_brdc3050.12g", 16, 1143, 3, 5, 0, 0, seconds_of(11987, 0, 15), -2.380982128906e+04,
         2.536134719849e-01, -1.862645149231e-09},
        // 3.02.
        {"gnsslibpy_VOIM00MDG_R_20140010000_01D_MN.rnx", 16, 2, 3, 5, 0, 0, seconds_of(12414, 0, 15),
         -1.101601269531e+04, 7.595195770264e-01, -1.862645149231e-09},
        // 3.05, with the fifth line.
        {"ESBC00DNK_R_20201770000_01D_MN.rnx.gz", 18, 510, 1, 1, 0, 0, seconds_of(14780, 23, 15),
         1.090894238281e+04, 2.795855522156e+00, -2.793967723846e-09},
        // 4.00: "> EPH R03 FDMA" and five lines.
        {"navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz", 18, 24, 3, 5, 0, 0, seconds_of(15494, 9, 45),
         -1.158823828125e+04, -2.651433944702e+00, -2.793967723846e-09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rinex::NavigationFile file = read_ok(c.name, constant(c.gps_minus_utc));
        std::vector<const gnss::Ephemeris*> read;
        for (const gnss::Ephemeris& e : file.ephemerides)
            if (e.system == 'R') read.push_back(&e);
        ASSERT_EQ(static_cast<int>(read.size()), c.records);
        const gnss::Ephemeris& first = *read.front();
        const gnss::GlonassEphemeris& g = glonass(first);
        EXPECT_EQ(first.kind, "GLONASS FDMA");
        EXPECT_EQ(first.prn, c.slot);
        EXPECT_EQ(g.slot, c.slot);
        EXPECT_EQ(g.frequency_channel, c.channel);
        EXPECT_EQ(g.health, c.health);
        EXPECT_EQ(g.age_days, c.age_days);
        EXPECT_DOUBLE_EQ(g.reference_gps_seconds, c.tb_utc + c.gps_minus_utc);
        EXPECT_DOUBLE_EQ(g.reference_utc_seconds, c.tb_utc);
        EXPECT_DOUBLE_EQ(g.position_km[0], c.x_km);
        EXPECT_DOUBLE_EQ(g.velocity_km_per_s[1], c.vy_km_per_s);
        EXPECT_DOUBLE_EQ(g.acceleration_km_per_s2[2], c.az_km_per_s2);
        EXPECT_EQ(first.broadcast.fit_half_interval_s, 1800);
    }

    // Every slot of the daily file, each with a record every 30 minutes.
    rinex::NavigationFile day = read_ok("rtklib_brdc3050.12g", constant(16));
    std::map<int, int> per_slot;
    for (const gnss::Ephemeris& e : day.ephemerides) ++per_slot[e.prn];
    EXPECT_EQ(per_slot.size(), 24u);
    for (const auto& [slot, count] : per_slot) EXPECT_GE(count, 43) << slot;
    // R13's record of channel 254 is read as it stands, with its line.
    auto r13 = std::find_if(day.ephemerides.begin(), day.ephemerides.end(),
                            [](const gnss::Ephemeris& e) { return glonass(e).frequency_channel == 254; });
    ASSERT_NE(r13, day.ephemerides.end());
    EXPECT_EQ(r13->prn, 13);
    EXPECT_EQ(r13->place.text(), "line 3610");

    // Without GPS-UTC the records are counted and passed over, as before.
    auto plain = rinex::read_navigation_file(data_dir + "/rtklib_brdc3050.12g");
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(plain));
    EXPECT_TRUE(std::get<rinex::NavigationFile>(plain).ephemerides.empty());
    EXPECT_EQ(std::get<rinex::NavigationFile>(plain).records.at("GLONASS FDMA"), 1143);
}

TEST(RinexGlonass, NavicAndTheLetteredQzssForm) {
    // NavIC 3.03 (one record each of I02, I22, I05) and 4.00 (two of I02).
    rinex::NavigationFile navic = read_ok("orekit_Example_IRNSS_Rinex303.n", {});
    ASSERT_EQ(navic.ephemerides.size(), 3u);
    const gnss::Ephemeris& i02 = navic.ephemerides[0];
    EXPECT_EQ(i02.system, 'I');
    EXPECT_EQ(i02.prn, 2);
    EXPECT_EQ(i02.kind, "NavIC LNAV");
    const auto& o = std::get<gnss::KeplerianOrbit>(i02.broadcast.orbit);
    EXPECT_EQ(o.constants.gravity_m3_per_s2, gnss::navic_constants.gravity_m3_per_s2);
    EXPECT_DOUBLE_EQ(o.sqrt_a_m, 6.493420150757e+03);
    EXPECT_DOUBLE_EQ(o.reference_gps_seconds, seconds_of(14539, 0, 0));  // 2019-10-27, toe 0 of its week
    EXPECT_EQ(i02.broadcast.fit_half_interval_s, 7200);
    rinex::NavigationFile navic4 = read_ok("orekit_Example_NavIC_Rinex400.n", {});
    ASSERT_EQ(navic4.ephemerides.size(), 2u);
    EXPECT_EQ(navic4.records.at("NavIC LNAV"), 2);

    // RINEX 2.12 QZSS: "J 1 12 10 31  0  0  0.0..." in the columns of 3.x.
    rinex::NavigationFile qzss = read_ok("rtklib_brdc3050.12q", {});
    ASSERT_EQ(qzss.ephemerides.size(), 96u);
    EXPECT_EQ(qzss.ephemerides[0].system, 'J');
    EXPECT_EQ(qzss.ephemerides[0].prn, 1);
    const auto& j = std::get<gnss::KeplerianOrbit>(qzss.ephemerides[0].broadcast.orbit);
    EXPECT_DOUBLE_EQ(j.sqrt_a_m, 6.493972862244e+03);
    EXPECT_DOUBLE_EQ(j.eccentricity, 7.455442450009e-02);
    EXPECT_DOUBLE_EQ(j.reference_gps_seconds, seconds_of(11987, 0, 0));  // toe 259200: Wednesday of GPS week 1712
}

} // namespace
