// The checks of each ephemeris: its values alone, and its agreement with the
// same satellite's other ephemerides. Real files lose nothing; wrong values
// and a wrong ephemeris among good ones are left out with the reason.
#include "convert/ephemeris_check.h"
#include "rinex/navigation_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <variant>

namespace {

gnss::KeplerianOrbit& kepler(gnss::Ephemeris& e) { return std::get<gnss::KeplerianOrbit>(e.broadcast.orbit); }

const std::string data_dir = CONVERT_TEST_DATA_DIR "/rinex";

rinex::NavigationFile read(const std::string& name) {
    auto result = rinex::read_navigation_file(data_dir + "/" + name);
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << *why;
    return std::get<rinex::NavigationFile>(result);
}

// GPS PRN 7 of the whole-day file of 2021-01-01: 9 ephemerides, 2 h apart.
std::vector<gnss::Ephemeris> whole_day_g07() {
    std::vector<gnss::Ephemeris> g07;
    for (const gnss::Ephemeris& e : read("navsol_cbw10010.21n.gz").ephemerides)
        if (e.prn == 7) g07.push_back(e);
    return g07;
}

TEST(EphemerisCheck, EveryRealFileKeepsEveryEphemeris) {
    for (const auto& entry : std::filesystem::directory_iterator(data_dir)) {
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        auto result = rinex::read_navigation_file(entry.path().string());
        if (!std::holds_alternative<rinex::NavigationFile>(result)) continue;  // files the reader refuses
        const auto& file = std::get<rinex::NavigationFile>(result);
        convert::CheckedEphemerides checked = convert::check_ephemerides(file.ephemerides);
        for (const auto& left : checked.left_out) ADD_FAILURE() << "line " << left.place.line << ": " << left.reason;
        EXPECT_EQ(checked.kept.size(), file.ephemerides.size());
    }
}

TEST(EphemerisCheck, ValuesNoOrbitCanHaveAreNamed) {
    struct Case {
        const char* what;
        void (*spoil)(gnss::Ephemeris&);
        std::string fault;  // the start of the reason
    };
    const Case cases[] = {
        {"eccentricity 0.99", [](gnss::Ephemeris& e) { kepler(e).eccentricity = 0.99; },
         "the eccentricity 0.99 is outside [0, 0.5)"},
        {"PRN 33", [](gnss::Ephemeris& e) { e.prn = 33; }, "the PRN 33 is outside 1..32"},
        {"PRN 0", [](gnss::Ephemeris& e) { e.prn = 0; }, "the PRN 0 is outside 1..32"},
        {"Galileo E37", [](gnss::Ephemeris& e) { e.system = 'E'; e.prn = 37; }, "the PRN 37 is outside 1..36"},
        {"QZSS J11", [](gnss::Ephemeris& e) { e.system = 'J'; e.prn = 11; }, "the PRN 11 is outside 1..10"},
        {"inclination 1E308", [](gnss::Ephemeris& e) { kepler(e).inclination_rad = 1e308; },
         "the inclination 1e+308 is beyond +-3.14159"},
        {"mean anomaly 1E20", [](gnss::Ephemeris& e) { kepler(e).mean_anomaly_rad = 1e20; },
         "the mean anomaly 1e+20 is beyond +-6.28319"},
        {"square root of A 9000", [](gnss::Ephemeris& e) { kepler(e).sqrt_a_m = 9000; },
         "the square root of A 9000 is outside (0, 8192]"},
        {"perigee inside the Earth",
         [](gnss::Ephemeris& e) {
             kepler(e).sqrt_a_m = 2600;
             kepler(e).eccentricity = 0.1;
         },
         "its perigee lies 6084 km from the Earth's centre, inside the Earth"},
        {"node rate", [](gnss::Ephemeris& e) { kepler(e).node_rate_rad_per_s = -1e-5; },
         "the rate of right ascension -1e-05 is beyond"},
        {"inclination rate", [](gnss::Ephemeris& e) { kepler(e).inclination_rate_rad_per_s = 1e-8; },
         "the rate of inclination 1e-08 is beyond"},
        {"delta n", [](gnss::Ephemeris& e) { kepler(e).mean_motion_correction_rad_per_s = 2e-8; },
         "the mean motion difference 2e-08 is beyond"},
        {"Crs", [](gnss::Ephemeris& e) { kepler(e).corrections.crs_m = 5000; }, "the Crs 5000 is beyond"},
        {"Cis", [](gnss::Ephemeris& e) { kepler(e).corrections.cis_rad = 0.01; }, "the Cis 0.01 is beyond"},
        {"not a number", [](gnss::Ephemeris& e) { kepler(e).argument_of_perigee_rad = std::nan(""); },
         "the argument of perigee nan is beyond"},
        {"toe two days from the epoch",
         [](gnss::Ephemeris& e) { kepler(e).reference_gps_seconds = e.epoch_gps_seconds + 2 * 86400; },
         "its reference time lies 48.0 h from the record's epoch"},
        // 2079-01-01, GPS week 5165.
        {"an epoch of 2079",
         [](gnss::Ephemeris& e) {
             e.epoch_gps_seconds = 5165 * 604800.0 + 86400;
             kepler(e).reference_gps_seconds = e.epoch_gps_seconds;
         },
         "its epoch lies in 2057 or later"},
    };
    const gnss::Ephemeris good = whole_day_g07().front();
    EXPECT_EQ(convert::ephemeris_value_fault(good), std::nullopt);
    for (const Case& c : cases) {
        gnss::Ephemeris e = good;
        c.spoil(e);
        std::string fault = convert::ephemeris_value_fault(e).value_or("accepted");
        EXPECT_EQ(fault.substr(0, c.fault.size()), c.fault) << c.what << ": " << fault;
        // Left out alone, with its line, the others kept.
        std::vector<gnss::Ephemeris> all = whole_day_g07();
        all[3] = e;
        convert::CheckedEphemerides checked = convert::check_ephemerides(all);
        ASSERT_EQ(checked.left_out.size(), 1u) << c.what;
        EXPECT_EQ(checked.left_out[0].place.line, all[3].place.line);
        EXPECT_TRUE(checked.left_out[0].value_fault);
        EXPECT_EQ(checked.kept.size(), all.size() - 1);
    }
}

TEST(EphemerisCheck, AnEphemerisThatDisagreesWithItsNeighboursIsLeftOut) {
    std::vector<gnss::Ephemeris> all = whole_day_g07();
    ASSERT_EQ(all.size(), 9u);
    ASSERT_EQ(convert::check_ephemerides(all).kept.size(), all.size());
    // 0.001 rad of mean anomaly moves a GPS satellite 26.6 km along its orbit.
    // The first of them at 08:00, one in the middle, the last.
    for (std::size_t spoiled : {std::size_t{2}, std::size_t{4}, all.size() - 1}) {
        SCOPED_TRACE(spoiled);
        std::vector<gnss::Ephemeris> some = all;
        kepler(some[spoiled]).mean_anomaly_rad += 0.001;
        convert::CheckedEphemerides checked = convert::check_ephemerides(some);
        ASSERT_EQ(checked.left_out.size(), 1u);
        EXPECT_EQ(checked.left_out[0].place.line, some[spoiled].place.line);
        EXPECT_FALSE(checked.left_out[0].value_fault);
        EXPECT_NE(checked.left_out[0].reason.find("km from the ephemeris of line"), std::string::npos)
            << checked.left_out[0].reason;
        EXPECT_EQ(checked.kept.size(), all.size() - 1);
    }
    // A shift below the bound (0.00002 rad: 0.5 km) is no disagreement.
    std::vector<gnss::Ephemeris> close = all;
    kepler(close[5]).mean_anomaly_rad += 0.00002;
    EXPECT_TRUE(convert::check_ephemerides(close).left_out.empty());
}

// A satellite moved between 10:00 and 12:00: every ephemeris after the
// split agrees with the others after it, those before with those before.
// The newer orbit is the one to follow, whatever the count on either side.
TEST(EphemerisCheck, AfterAManoeuvreTheNewerEphemeridesWin) {
    std::vector<gnss::Ephemeris> all = whole_day_g07();
    {
        const std::size_t after = 4;
        std::vector<gnss::Ephemeris> moved = all;
        for (std::size_t k = after; k < moved.size(); ++k) kepler(moved[k]).mean_anomaly_rad += 0.001;
        convert::CheckedEphemerides checked = convert::check_ephemerides(moved);
        ASSERT_EQ(checked.left_out.size(), after);
        ASSERT_EQ(checked.kept.size(), all.size() - after);
        for (const convert::LeftOutEphemeris& e : checked.left_out) {
            EXPECT_FALSE(e.value_fault);
            EXPECT_TRUE(e.reason.starts_with("the satellite manoeuvred between its ephemerides of line " +
                                             std::to_string(all[after - 1].place.line) + " and line " +
                                             std::to_string(all[after].place.line) + " (up to 26."))
                << e.reason;
            EXPECT_NE(e.reason.find("km apart): those after are used"), std::string::npos) << e.reason;
        }
        EXPECT_EQ(checked.kept.front().place.line, all[after].place.line);
    }
}

TEST(EphemerisCheck, TwoThatDisagreeAloneAreBothLeftOut) {
    // The ephemerides of 23:59:44 and 01:59:44 (lines 17 and 25) overlap
    // only each other: 6 h pass before the next.
    std::vector<gnss::Ephemeris> all = whole_day_g07();
    kepler(all[0]).mean_anomaly_rad += 0.001;
    convert::CheckedEphemerides checked = convert::check_ephemerides(all);
    ASSERT_EQ(checked.left_out.size(), 2u);
    EXPECT_EQ(checked.left_out[0].place.line, 17);
    EXPECT_EQ(checked.left_out[1].place.line, 25);
    EXPECT_EQ(checked.kept.size(), all.size() - 2);
    EXPECT_EQ(checked.left_out[0].reason, "it places the satellite 26.712 km from the ephemeris of line 25 halfway "
                                          "between their reference times, and no other ephemeris tells which is right");
    // Another satellite's ephemerides are not compared with them.
    gnss::Ephemeris other = all[5];
    other.prn = 2;
    kepler(other).mean_anomaly_rad += 1;
    EXPECT_TRUE(convert::check_ephemerides({all[5], other}).left_out.empty());
}

} // namespace
