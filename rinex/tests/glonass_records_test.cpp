// The RINEX records added beside the Keplerian ones of GPS, Galileo, BeiDou
// and QZSS: GLONASS state vectors (2.x, 3.x, 3.05/4.xx with their fifth
// line), NavIC LNAV, the 2.12 QZSS form, and the GLONASS records set aside.
#include "rinex/glonass_checks.h"
#include "rinex/navigation_file.h"

#include <gtest/gtest.h>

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

const gnss::GlonassEphemeris& glonass(const rinex::Ephemeris& e) {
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
        int set_aside;
        // The first record of the file.
        int slot, channel, health, age_days;
        double tb_utc;    // seconds since 1980-01-06 UTC
        double x_km, vy_km_per_s, az_km_per_s2;
    };
    const Case cases[] = {
        // 2.10: " 3 12 10 31  0 15  0.0"; R13's record at 10:45 gives channel 254.
        {"rtklib_brdc3050.12g", 16, 1142, 1, 3, 5, 0, 0, seconds_of(11987, 0, 15), -2.380982128906e+04,
         2.536134719849e-01, -1.862645149231e-09},
        // 3.02.
        {"gnsslibpy_VOIM00MDG_R_20140010000_01D_MN.rnx", 16, 2, 0, 3, 5, 0, 0, seconds_of(12414, 0, 15),
         -1.101601269531e+04, 7.595195770264e-01, -1.862645149231e-09},
        // 3.05, with the fifth line.
        {"ESBC00DNK_R_20201770000_01D_MN.rnx.gz", 18, 510, 0, 1, 1, 0, 0, seconds_of(14780, 23, 15),
         1.090894238281e+04, 2.795855522156e+00, -2.793967723846e-09},
        // 4.00: "> EPH R03 FDMA" and five lines.
        {"navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz", 18, 24, 0, 3, 5, 0, 0, seconds_of(15494, 9, 45),
         -1.158823828125e+04, -2.651433944702e+00, -2.793967723846e-09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rinex::NavigationFile file = read_ok(c.name, constant(c.gps_minus_utc));
        std::vector<const rinex::Ephemeris*> read;
        for (const rinex::Ephemeris& e : file.ephemerides)
            if (e.system == 'R') read.push_back(&e);
        ASSERT_EQ(static_cast<int>(read.size()), c.records);
        EXPECT_EQ(static_cast<int>(file.set_aside.size()), c.set_aside);
        const rinex::Ephemeris& first = *read.front();
        const gnss::GlonassEphemeris& g = glonass(first);
        EXPECT_EQ(first.kind, "GLONASS FDMA");
        EXPECT_EQ(first.prn, c.slot);
        EXPECT_EQ(g.slot, c.slot);
        EXPECT_EQ(g.frequency_channel, c.channel);
        EXPECT_EQ(g.health, c.health);
        EXPECT_EQ(g.age_days, c.age_days);
        EXPECT_DOUBLE_EQ(g.reference_gps_seconds, c.tb_utc + c.gps_minus_utc);
        EXPECT_DOUBLE_EQ(g.position_km[0], c.x_km);
        EXPECT_DOUBLE_EQ(g.velocity_km_per_s[1], c.vy_km_per_s);
        EXPECT_DOUBLE_EQ(g.acceleration_km_per_s2[2], c.az_km_per_s2);
        EXPECT_EQ(first.broadcast.fit_half_interval_s, 1800);
    }

    // Every slot of the daily file, each with a record every 30 minutes.
    rinex::NavigationFile day = read_ok("rtklib_brdc3050.12g", constant(16));
    std::map<int, int> per_slot;
    for (const rinex::Ephemeris& e : day.ephemerides) ++per_slot[e.prn];
    EXPECT_EQ(per_slot.size(), 24u);
    for (const auto& [slot, count] : per_slot) EXPECT_GE(count, 43) << slot;
    EXPECT_EQ(day.set_aside.front(),
              "line 3610: GLONASS FDMA record of R13 set aside: the frequency channel 254 is outside -7..+13");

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
    const rinex::Ephemeris& i02 = navic.ephemerides[0];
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

// A 2.10 GLONASS file of three records of 2012-10-31 (slot 3 at 00:15 and
// 00:45 UTC, slot 4 at 00:15), whose second record is spoiled case by case.
const std::string good_z = "    8.442449218750D+03 3.324668884277D+00-1.862645149231D-09 0.000000000000D+00";
std::vector<std::string> glonass_file(const std::string& first_line, const std::string& x_line,
                                      const std::string& y_line, const std::string& z_line = good_z) {
    return {
        "     2.10           G: GLONASS NAV DATA                     RINEX VERSION / TYPE",
        "                                                            END OF HEADER",
        " 3 12 10 31  0 15  0.0-1.236097887158D-04 0.000000000000D+00 1.077000000000D+04",
        "   -2.380982128906D+04 2.289457321167D-01-3.725290298462D-09 0.000000000000D+00",
        "   -8.908935546875D+03 2.536134719849D-01 9.313225746155D-10 5.000000000000D+00",
        "    2.209434082031D+03 3.556049346924D+00-1.862645149231D-09 0.000000000000D+00",
        first_line,
        x_line,
        y_line,
        z_line,
        " 4 12 10 31  0 15  0.0 2.330075949430D-05 0.000000000000D+00 1.077000000000D+04",
        "   -2.079326220703D+04-1.964067459106D+00-4.656612873077D-09 0.000000000000D+00",
        "    5.603735351562D+02-5.023946762085D-01 0.000000000000D+00 6.000000000000D+00",
        "   -1.474711718750D+04 2.746641159058D+00-9.313225746155D-10 0.000000000000D+00",
    };
}
const std::string good_first = " 3 12 10 31  0 45  0.0-1.236079260707D-04 0.000000000000D+00 1.257000000000D+04";
const std::string good_x = "   -2.261202880859D+04 1.100064277649D+00-2.793967723846D-09 0.000000000000D+00";
const std::string good_y = "   -8.311363281250D+03 3.686943054199D-01 9.313225746155D-10 5.000000000000D+00";

TEST(RinexGlonass, RecordsNoSatelliteSendsAreSetAsideWithTheirReason) {
    struct Case {
        std::string what;
        std::string first, x, y;
        std::string message;  // found in the line that sets the record aside
        std::string z = good_z;
    };
    const Case cases[] = {
        {"slot 0", " 0" + good_first.substr(2), good_x, good_y, "R00 set aside: the slot 0 is outside 1..32"},
        {"slot 33", "33" + good_first.substr(2), good_x, good_y, "R33 set aside: the slot 33 is outside 1..32"},
        {"channel 14", good_first, good_x, good_y.substr(0, 60) + " 1.400000000000D+01",
         "R03 set aside: the frequency channel 14 is outside -7..+13"},
        {"channel -8", good_first, good_x, good_y.substr(0, 60) + "-8.000000000000D+00",
         "R03 set aside: the frequency channel -8 is outside -7..+13"},
        {"inside the Earth", good_first, "   -2.261202880859D+03" + good_x.substr(22),
         "   -3.311363281250D+03" + good_y.substr(22),
         "the position lies inside the Earth (", "    4.442449218750D+03" + good_z.substr(22)},
        {"beyond 30 000 km", good_first, "   -4.261202880859D+04" + good_x.substr(22), good_y,
         "the position lies beyond 30 000 km (44228.3 km"},
        {"acceleration", good_first, good_x.substr(0, 41) + " 2.000000000000D-05" + good_x.substr(60), good_y,
         "the lunisolar acceleration 2e-05 km/s^2 is above 1e-5 km/s^2"},
        {"another day", " 3 12 11 05  0 45  0.0" + good_first.substr(22), good_x, good_y,
         "R03 set aside: its epoch lies outside the file's days"},
        {"another year", " 3 13 10 31  0 45  0.0" + good_first.substr(22), good_x, good_y,
         "its epoch lies outside the file's days"},
    };
    auto good = rinex::parse_navigation(glonass_file(good_first, good_x, good_y), constant(16));
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(good));
    EXPECT_EQ(std::get<rinex::NavigationFile>(good).ephemerides.size(), 3u);
    EXPECT_TRUE(std::get<rinex::NavigationFile>(good).set_aside.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = rinex::parse_navigation(glonass_file(c.first, c.x, c.y, c.z), constant(16));
        ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(result)) << std::get<std::string>(result);
        const auto& file = std::get<rinex::NavigationFile>(result);
        // The others stay; the spoiled one is counted but not kept.
        ASSERT_EQ(file.ephemerides.size(), 2u);
        EXPECT_EQ(file.ephemerides[0].line_number, 3);
        EXPECT_EQ(file.ephemerides[1].line_number, 11);
        EXPECT_EQ(file.records.at("GLONASS FDMA"), 3);
        ASSERT_EQ(file.set_aside.size(), 1u);
        EXPECT_EQ(file.set_aside[0].rfind("line 7: GLONASS FDMA record of R", 0), 0u) << file.set_aside[0];
        EXPECT_NE(file.set_aside[0].find(c.message), std::string::npos) << file.set_aside[0];
    }

    // A record cut short refuses the file, as for every system.
    std::vector<std::string> cut = glonass_file(good_first, good_x, good_y);
    cut.pop_back();
    auto refused = rinex::parse_navigation(cut, constant(16));
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused), "line 11: GLONASS FDMA record of R04 is cut short: 3 of 4 lines");
}

TEST(RinexGlonass, TheFilesDaysRunThroughTheMedianEpoch) {
    const double day = 86400;
    // A daily file with the evening before: both days.
    rinex::FileDays daily = rinex::file_days({10 * day - 3600, 10 * day + 900, 10 * day + 40000, 10 * day + 80000});
    EXPECT_EQ(daily.from_seconds, 9 * day);
    EXPECT_EQ(daily.to_seconds, 11 * day);
    // A merged file of three days keeps all three; a lone date apart is none of them.
    rinex::FileDays merged = rinex::file_days({10 * day, 11 * day + 5, 11 * day + 6, 12 * day + 7, 40 * day});
    EXPECT_TRUE(merged.holds(10 * day) && merged.holds(12 * day + 7) && merged.holds(13 * day - 1));
    EXPECT_FALSE(merged.holds(40 * day));
    EXPECT_FALSE(merged.holds(13 * day));
}

TEST(RinexGlonass, ALogsDaysRunThroughTheReceiversTime) {
    const double day = 86400;
    // One ephemeris alone, dated years before or months after the receiver's
    // time, is none of the log's days; one of the evening before is.
    for (double apart : {-1095 * day, 150 * day}) {
        rinex::FileDays days = rinex::file_days({10 * day + apart}, 10 * day + 3600);
        EXPECT_FALSE(days.holds(10 * day + apart)) << apart;
        EXPECT_TRUE(days.holds(10 * day + 7200));
    }
    rinex::FileDays evening = rinex::file_days({10 * day - 900}, 10 * day + 300);
    EXPECT_TRUE(evening.holds(10 * day - 900));
}

} // namespace
