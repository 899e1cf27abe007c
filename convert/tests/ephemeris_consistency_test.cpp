// Two consecutive ephemerides of a satellite describe the same orbit: at an
// instant between their reference times, within both fit intervals, they
// must give the same position. This checks each system's user algorithm,
// constants and time scale against the data the system itself broadcast.
#include "orbit/broadcast_track.h"
#include "rinex/navigation_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <variant>

namespace {

const std::string data_dir = CONVERT_TEST_DATA_DIR "/rinex";

struct Gaps {
    int pairs = 0;
    double worst_m = 0;
};

// Per system letter, the worst distance between consecutive ephemerides
// (distinct reference times, the later one within the earlier's fit
// interval) halfway between their reference times.
std::map<char, Gaps> consecutive_gaps(const std::string& name) {
    // GLONASS records are dated in UTC; a constant GPS-UTC is enough here.
    auto result = rinex::read_navigation_file(data_dir + "/" + name, [](double) { return 16.0; });
    if (!std::holds_alternative<rinex::NavigationFile>(result)) {
        ADD_FAILURE() << std::get<std::string>(result);
        return {};
    }
    std::map<std::pair<char, int>, std::vector<const gnss::Ephemeris*>> by_satellite;
    const auto& file = std::get<rinex::NavigationFile>(result);
    for (const gnss::Ephemeris& e : file.ephemerides) by_satellite[{e.system, e.prn}].push_back(&e);
    std::map<char, Gaps> gaps;
    for (auto& [satellite, list] : by_satellite) {
        std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) {
            return orbit::reference_gps_seconds(a->broadcast) < orbit::reference_gps_seconds(b->broadcast);
        });
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            const auto& a = list[i]->broadcast;
            const auto& b = list[i + 1]->broadcast;
            double gap = orbit::reference_gps_seconds(b) - orbit::reference_gps_seconds(a);
            if (gap <= 0 || gap > 2 * std::min(a.fit_half_interval_s, b.fit_half_interval_s)) continue;
            double middle = orbit::reference_gps_seconds(a) + gap / 2;
            auto pa = orbit::position_ecef_m(a, middle);
            auto pb = orbit::position_ecef_m(b, middle);
            double distance = std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
            Gaps& g = gaps[satellite.first];
            ++g.pairs;
            g.worst_m = std::max(g.worst_m, distance);
        }
    }
    return gaps;
}

TEST(EphemerisConsistency, ConsecutiveEphemeridesAgreeBetweenTheirReferenceTimes) {
    struct Case {
        std::string name;
        char system;
        int min_pairs;
        double bound_m;
    };
    // The same 10 m for every system: the pairs measured part by 2.0 m at
    // most for GPS (2 h apart), 0.75 m for Galileo (10 min apart), 0.35 m for
    // BeiDou (1 h apart, GEO satellites among them) and 0.5 m for QZSS.
    const Case cases[] = {
        {"navsol_cbw10010.21n.gz", 'G', 120, 10},
        {"gnsstk_test_input_rinex3_nav_RinexNavExample.15n", 'G', 4, 10},
        {"navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz", 'E', 30, 10},
        {"navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz", 'C', 10, 10},
        {"orekit_Example_QZSS_Rinex400.n", 'J', 1, 10},
        // RINEX 2.12, lines begun with "J 1".
        {"rtklib_brdc3050.12q", 'J', 10, 10},
        // GLONASS: every slot's records 30 minutes apart, integrated from
        // each tb to the midpoint.
        {"rtklib_brdc3050.12g", 'R', 24 * 40, 10},
        {"ESBC00DNK_R_20201770000_01D_MN.rnx.gz", 'R', 300, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.system);
        Gaps g = consecutive_gaps(c.name)[c.system];
        std::printf("%s %c: %d pairs, worst %.3f m\n", c.name.c_str(), c.system, g.pairs, g.worst_m);
        EXPECT_GE(g.pairs, c.min_pairs);
        EXPECT_LE(g.worst_m, c.bound_m);
    }
}

// The GEO frame matters: C05's two ephemerides (09:00 and 10:00 BDT) agree
// with it and part by kilometres when read as an ordinary orbit.
TEST(EphemerisConsistency, BeidouGeoEphemeridesAgreeOnlyInTheirOwnFrame) {
    auto result = rinex::read_navigation_file(data_dir + "/navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz");
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(result));
    std::vector<orbit::KeplerianOrbit> c05;
    for (const gnss::Ephemeris& e : std::get<rinex::NavigationFile>(result).ephemerides)
        if (e.system == 'C' && e.prn == 5) c05.push_back(std::get<orbit::KeplerianOrbit>(e.broadcast.orbit));
    ASSERT_EQ(c05.size(), 2u);
    ASSERT_TRUE(c05[0].beidou_geostationary && c05[1].beidou_geostationary);
    double middle = (c05[0].reference_gps_seconds + c05[1].reference_gps_seconds) / 2;
    auto distance = [middle](const orbit::KeplerianOrbit& a, const orbit::KeplerianOrbit& b) {
        auto pa = orbit::position_ecef_m(a, middle), pb = orbit::position_ecef_m(b, middle);
        return std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
    };
    EXPECT_LT(distance(c05[0], c05[1]), 10);
    for (auto& o : c05) o.beidou_geostationary = false;
    EXPECT_GT(distance(c05[0], c05[1]), 1000);
}

} // namespace
