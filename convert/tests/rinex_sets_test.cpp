#include "convert/rinex_sets.h"
#include "orbit/broadcast_track.h"

#include "tle/read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <variant>

namespace {

// The Keplerian orbit of an ephemeris of GPS, Galileo, BeiDou, QZSS or NavIC.
orbit::KeplerianOrbit& kepler(gnss::Ephemeris& e) { return std::get<orbit::KeplerianOrbit>(e.broadcast.orbit); }

const std::string data_dir = CONVERT_TEST_DATA_DIR "/rinex";

rinex::NavigationFile read(const std::string& name) {
    auto result = rinex::read_navigation_file(data_dir + "/" + name);
    if (auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << *why;
    return std::holds_alternative<rinex::NavigationFile>(result) ? std::get<rinex::NavigationFile>(result)
                                                                 : rinex::NavigationFile{};
}

// Names every satellite: catalogue number 80000 + PRN (QZSS from 193),
// and remembers what it was asked.
struct NameEveryone {
    std::set<std::string> asked;
    convert::IdentityLookup lookup() {
        return [this](char system, int prn, double) -> std::optional<satellites::SatelliteIdentity> {
            asked.insert(std::string(1, system) + std::to_string(prn));
            return satellites::SatelliteIdentity{80000 + rinex::element_set_prn(system, prn), "2011-036A", 'U'};
        };
    }
};

TEST(RinexSets, EverySystemOfTheMixedFileFitsItsBroadcastOrbit) {
    rinex::NavigationFile file = read("navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz");
    NameEveryone names;
    auto sets = convert::rinex_element_sets(file, time_scale::built_in_leap_seconds(), {}, names.lookup());
    std::map<char, int> written;
    std::string order;
    // The hour's one-day orbits (BeiDou GEO and IGSO, QZSS) span some
    // 18 h with the extrapolated samples: less than a revolution, no set.
    const std::set<std::string> one_day = {"BDS PRN=05", "BDS PRN=08", "BDS PRN=10", "BDS PRN=13",
                                           "BDS PRN=38", "BDS PRN=60", "QZS PRN=196"};
    for (const convert::SatelliteSet& s : sets) {
        SCOPED_TRACE(s.name);
        if (order.empty() || order.back() != s.system) order += s.system;
        if (one_day.count(s.name)) {
            EXPECT_FALSE(s.fitted());
            EXPECT_TRUE(s.outcome.why.starts_with("its ephemerides, extrapolated 8 h at either end, span 1")) << s.outcome.why;
            EXPECT_TRUE(s.outcome.why.ends_with(".0 h: less than one revolution (23.9 h)")) << s.outcome.why;
            continue;
        }
        ASSERT_TRUE(s.written()) << s.outcome.why;
        ++written[s.system];
        // Galileo E14, on its eccentric orbit, is the worst at 0.353 km; the
        // others lie below 0.13 km.
        EXPECT_LT(s.outcome.accuracy.rms_km, s.name == "GAL PRN=14" ? 0.36 : 0.15);
        EXPECT_EQ(s.outcome.accuracy.error, orbit::Sgp4Error::none);
        auto read_back = tle::read_three_lines(s.lines);
        ASSERT_TRUE(std::holds_alternative<tle::ElementSet>(read_back)) << s.lines;
        EXPECT_EQ(std::get<tle::ElementSet>(read_back).catalogue_number, 80000 + s.prn);
        EXPECT_EQ(std::get<tle::ElementSet>(read_back).name, s.name);
    }
    EXPECT_EQ(order, "GECJ");
    EXPECT_EQ(written, (std::map<char, int>{{'G', 21}, {'E', 18}, {'C', 17}}));
    EXPECT_EQ(sets.back().name, "QZS PRN=196");
    EXPECT_TRUE(names.asked.count("J4") && names.asked.count("C60") && names.asked.count("E33"));
}

// GLONASS sets from the IGS daily file of 2012-10-31 (records dated in
// UTC, GPS-UTC 16 s): one per slot, named by the slot, each with its epoch
// at the newest record and close to the integrated broadcast orbit.
TEST(RinexSets, GlonassSetsFollowTheIntegratedBroadcastOrbit) {
    const time_scale::LeapSecondTable& leaps = time_scale::built_in_leap_seconds();
    auto result = rinex::read_navigation_file(data_dir + "/rtklib_brdc3050.12g", [&leaps](double utc) {
        return static_cast<double>(time_scale::gps_minus_utc_at_utc(leaps, time_scale::gps_epoch_instant +
                                                                            static_cast<time_scale::Instant>(utc)));
    });
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(result));
    const auto& file = std::get<rinex::NavigationFile>(result);
    NameEveryone names;
    auto sets = convert::rinex_element_sets(file, leaps, {}, names.lookup());
    ASSERT_EQ(sets.size(), 24u);
    std::vector<double> rms;
    for (const convert::SatelliteSet& s : sets) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.written()) << s.outcome.why;
        EXPECT_EQ(s.system, 'R');
        EXPECT_EQ(s.lines.substr(0, 11), s.name + "\n");
        EXPECT_LT(s.outcome.accuracy.rms_km, 0.3);
        rms.push_back(s.outcome.accuracy.rms_km);
        // The newest record of the slot, 2012-11-01 00:15 UTC or earlier,
        // 16 s later on the GPS scale.
        double newest = 0;
        for (const gnss::Ephemeris& e : file.ephemerides)
            if (e.prn == s.prn) newest = std::max(newest, orbit::reference_gps_seconds(e.broadcast));
        EXPECT_EQ(s.newest_reference_gps_seconds, newest);
        EXPECT_EQ(std::fmod(newest - 16, 900.0), 0.0);
    }
    EXPECT_EQ(sets.front().name, "GLO PRN=01");
    EXPECT_EQ(sets.back().name, "GLO PRN=24");
    std::sort(rms.begin(), rms.end());
    EXPECT_LT((rms[11] + rms[12]) / 2, 0.2);  // the median: 0.13 km
    EXPECT_TRUE(names.asked.count("R1") && names.asked.count("R24"));
}

TEST(RinexSets, ShortSpansUnknownSatellitesAndTheThreeDayLimit) {
    rinex::NavigationFile day = read("navsol_cbw10010.21n.gz");
    rinex::NavigationFile file;
    bool prn_5_taken = false;
    for (const gnss::Ephemeris& e : day.ephemerides) {
        if (e.prn == 5) {  // one ephemeris valid for an hour: too short
            if (!prn_5_taken) {
                file.ephemerides.push_back(e);
                file.ephemerides.back().broadcast.fit_half_interval_s = 1800;
            }
            prn_5_taken = true;
        } else if (e.prn == 7) {  // the day, and the day again 5 days on
            file.ephemerides.push_back(e);
            file.ephemerides.push_back(e);
            kepler(file.ephemerides.back()).reference_gps_seconds += 5 * 86400.0;
        } else if (e.prn == 9) {
            file.ephemerides.push_back(e);
        }
    }
    double asked_time = 0;
    convert::IdentityLookup only_prn_7 = [&](char, int prn, double gps_seconds) -> std::optional<satellites::SatelliteIdentity> {
        if (prn != 7) return std::nullopt;
        asked_time = gps_seconds;
        return satellites::SatelliteIdentity{132260, "2008-012A", 'U'};
    };
    auto sets = convert::rinex_element_sets(file, time_scale::built_in_leap_seconds(), {}, only_prn_7, "nobody knows it");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_FALSE(sets[0].fitted());
    EXPECT_EQ(sets[0].outcome.why, "its ephemerides cover 1.0 h, less than 2 h");
    EXPECT_EQ(sets[1].name, "GPS PRN=07");
    EXPECT_EQ(sets[1].lines.substr(11, 18), "1 D2260U 08012A   ");  // Alpha-5 past 99999: D is 13
    EXPECT_DOUBLE_EQ(sets[1].span_hours, 72.0);
    EXPECT_DOUBLE_EQ(asked_time, sets[1].newest_reference_gps_seconds);
    EXPECT_FALSE(sets[2].fitted());
    EXPECT_EQ(sets[2].outcome.why, "nobody knows it");
}

// A catalogue number beyond Alpha-5 keeps its fitted set for the OMM file,
// fitted and checked in lines that carry the PRN; a satellite whose orbit
// jumps (its ephemerides from noon on moved 265 km along the orbit) fits
// worse than the bound and gets no set.
TEST(RinexSets, CatalogueNumbersBeyondAlpha5AndFitsWorseThanTheBound) {
    rinex::NavigationFile day = read("navsol_cbw10010.21n.gz");
    rinex::NavigationFile file;
    for (const gnss::Ephemeris& e : day.ephemerides) {
        if (e.prn != 7 && e.prn != 9) continue;
        file.ephemerides.push_back(e);
        double noon = 2138 * 604800.0 + 5 * 86400.0 + 12 * 3600.0;  // 2021-01-01 12:00, a Friday of week 2138
        if (e.prn == 9 && orbit::reference_gps_seconds(e.broadcast) >= noon)
            kepler(file.ephemerides.back()).mean_anomaly_rad += 0.01;
    }
    convert::IdentityLookup big = [](char, int prn, double) -> std::optional<satellites::SatelliteIdentity> {
        return satellites::SatelliteIdentity{400000 + prn, "2008-012A", 'U'};
    };
    auto sets = convert::rinex_element_sets(file, time_scale::built_in_leap_seconds(), {}, big);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(sets[0].beyond_alpha5());
    EXPECT_FALSE(sets[0].written());
    EXPECT_EQ(sets[0].outcome.why, "catalogue number 400007 is above 339999, which line 1 cannot hold");
    EXPECT_EQ(sets[0].identity.catalogue_number, 400007);
    EXPECT_EQ(sets[0].outcome.set.catalogue_number, 400007);
    EXPECT_EQ(sets[0].outcome.set.international_designator, "08012A");
    EXPECT_EQ(sets[0].lines.substr(11, 18), "1 00007U 08012A   ");
    EXPECT_LT(sets[0].outcome.accuracy.rms_km, 0.3);
    EXPECT_GT(sets[0].outcome.set.mean_motion_rev_per_day, 2.0);
    EXPECT_FALSE(sets[1].fitted());
    EXPECT_GT(sets[1].outcome.accuracy.rms_km, convert::worst_fit_rms_km);
    EXPECT_TRUE(sets[1].outcome.why.starts_with("its fitted set lies ")) << sets[1].outcome.why;
    EXPECT_TRUE(sets[1].lines.empty());
}

} // namespace

namespace {

TEST(RinexSets, AOneDayOrbitNeedsARevolutionOfSamples) {
    // BeiDou GEO C05 of the hour file (toe an hour apart), its ephemerides
    // taken as valid for longer: 3 h either side and 8 h extrapolated span
    // 23 h, less than its 23.9 h; 5 h either side: a set.
    rinex::NavigationFile hour = read("navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz");
    NameEveryone names;
    for (double half_hours : {3.0, 5.0}) {
        rinex::NavigationFile file;
        for (const gnss::Ephemeris& e : hour.ephemerides)
            if (e.system == 'C' && e.prn == 5) {
                file.ephemerides.push_back(e);
                file.ephemerides.back().broadcast.fit_half_interval_s = half_hours * 3600;
            }
        ASSERT_FALSE(file.ephemerides.empty());
        auto sets = convert::rinex_element_sets(file, time_scale::built_in_leap_seconds(), {}, names.lookup());
        ASSERT_EQ(sets.size(), 1u);
        if (half_hours == 3) {
            EXPECT_FALSE(sets[0].fitted());
            EXPECT_EQ(sets[0].outcome.why, "its ephemerides, extrapolated 8 h at either end, span 23.0 h: less than one "
                                      "revolution (23.9 h)");
        } else {
            EXPECT_TRUE(sets[0].written()) << sets[0].outcome.why;
            EXPECT_LT(sets[0].outcome.accuracy.rms_km, 1.0);
        }
    }
}

} // namespace

namespace {

// A day of NavIC ephemerides derived from the first I02 record of the
// RINEX 4.00 example (2022-10-05, toe 00:05:36 GPS): a copy every 2 hours
// over 24 hours, each with its toe moved on and its mean anomaly, node and
// inclination carried forward by the record's own rates (mean motion from
// sqrt(A) with delta n, OMEGA DOT, IDOT), everything else kept. Every copy
// thus describes the record's own orbit; the example spans 4 hours only.
rinex::NavigationFile derived_navic_day() {
    rinex::NavigationFile example = read("orekit_Example_NavIC_Rinex400.n");
    rinex::NavigationFile day;
    if (example.ephemerides.empty()) return day;
    const gnss::Ephemeris& first = example.ephemerides.front();
    const orbit::KeplerianOrbit& o = std::get<orbit::KeplerianOrbit>(first.broadcast.orbit);
    double a_m = o.sqrt_a_m * o.sqrt_a_m;
    double mean_motion = std::sqrt(o.constants.gravity_m3_per_s2 / (a_m * a_m * a_m)) + o.mean_motion_correction_rad_per_s;
    for (int k = 0; k <= 12; ++k) {
        double dt = k * 7200.0;
        gnss::Ephemeris e = first;
        orbit::KeplerianOrbit& copy = kepler(e);
        copy.reference_gps_seconds += dt;
        copy.reference_seconds_of_week += dt;
        copy.mean_anomaly_rad = std::remainder(o.mean_anomaly_rad + mean_motion * dt, 2 * std::numbers::pi);
        copy.node_at_week_start_rad += o.node_rate_rad_per_s * dt;
        copy.inclination_rad += o.inclination_rate_rad_per_s * dt;
        day.ephemerides.push_back(e);
    }
    return day;
}

TEST(RinexSets, ANavicDayGetsItsSet) {
    rinex::NavigationFile day = derived_navic_day();
    ASSERT_EQ(day.ephemerides.size(), 13u);
    ASSERT_EQ(day.ephemerides.front().system, 'I');
    NameEveryone names;
    auto sets = convert::rinex_element_sets(day, time_scale::built_in_leap_seconds(), {}, names.lookup());
    ASSERT_EQ(sets.size(), 1u);
    const convert::SatelliteSet& s = sets[0];
    EXPECT_EQ(s.name, "IRN PRN=02");
    ASSERT_TRUE(s.written()) << s.outcome.why;
    EXPECT_EQ(s.newest_reference_gps_seconds, kepler(day.ephemerides.back()).reference_gps_seconds);
    EXPECT_NEAR(s.span_hours, 28.0, 0.01);  // 24 h of toe, 2 h of validity either side
    // Measured 0.39 km from the broadcast orbit, well within a one-day
    // orbit's model limit (0.6 to 1.2 km in bench/truth).
    EXPECT_LT(s.outcome.accuracy.rms_km, 0.6) << s.outcome.accuracy.rms_km;
    EXPECT_TRUE(names.asked.count("I2"));
    // The set as written: IRN PRN=02 with the named catalogue number, a
    // one-day mean motion, at the newest toe (2022-10-06 00:05:36 GPS, 00:05:18 UTC).
    auto line1 = s.lines.substr(s.lines.find('\n') + 1, 69);
    auto read_back = tle::read_three_lines(s.lines);
    ASSERT_TRUE(std::holds_alternative<tle::ElementSet>(read_back)) << s.lines;
    const auto& set = std::get<tle::ElementSet>(read_back);
    EXPECT_EQ(set.catalogue_number, 80002);
    EXPECT_NEAR(set.mean_motion_rev_per_day, 1.0027, 0.002);
    EXPECT_EQ(line1.substr(18, 14), "22279.00368056");

    // The example's own two records, 4 hours: less than a revolution, no set.
    auto short_sets = convert::rinex_element_sets(read("orekit_Example_NavIC_Rinex400.n"),
                                                  time_scale::built_in_leap_seconds(), {}, names.lookup());
    ASSERT_EQ(short_sets.size(), 1u);
    EXPECT_FALSE(short_sets[0].fitted());
}

} // namespace
