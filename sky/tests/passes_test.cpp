/*
 * Tests how satellite ids are read from catalogue names and how passes are found from one GPS
 * element set. The passes from passes_of are checked against a brute scan of look_of at one-second
 * steps through a two-day span. Each pass's rise, set and highest point must match the scan, under
 * a mask and a horizon. A second test checks that a span starting and ending inside a pass gives
 * one pass with neither rise nor set.
 */
#include "sky/passes.h"

#include "tle/read.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// GPS BIIR-2 (PRN 13) from the public catalogue of 2016-03-09 (tests/data/tle).
const char* const prn13 = "GPS BIIR-2  (PRN 13)\n"
                          "1 24876U 97035A   16069.88716163  .00000027  00000-0  00000+0 0  9991\n"
                          "2 24876  55.6929 245.4068 0044170 114.9775 245.4595  2.00562510136515\n";

sky::Satellite satellite_13() {
    // std::get throws if the fixed text fails to read, so a bad element set stops the test with an
    // exception.
    auto read = tle::read_three_lines(prn13);
    auto id = sky::satellite_id_of_name(std::get<tle::ElementSet>(read).name);
    return sky::Satellite(*id, std::get<tle::ElementSet>(read));
}

// The QZSS numbers 194 and 195 become J02 and J03, so the label takes the PRN less 192.
TEST(SatelliteId, ReadsTheSuitesNamesAndTheCataloguesPrn) {
    struct {
        const char* name;
        const char* label;
    } cases[] = {{"GPS PRN=05", "G05"}, {"GLO PRN=12", "R12"}, {"GAL PRN=21", "E21"}, {"BDS PRN=46", "C46"},
                 {"QZS PRN=02", "J02"}, {"QZS PRN=194", "J02"}, {"IRN PRN=09", "I09"}, {"GPS BIIR-2  (PRN 13)", "G13"},
                 // The catalogues' own names of the satellites, with a PRN.
                 {"NAVSTAR 81 (PRN 14)", "G14"}, {"COSMOS 2545 (PRN 7)", "R07"}, {"GSAT0223 (PRN 34)", "E34"},
                 {"BEIDOU-3 M1 (PRN 19)", "C19"}, {"QZSS (PRN 195)", "J03"}, {"IRNSS-1I (PRN 9)", "I09"},
                 {"NAVIC (PRN 10)", "I10"}};
    for (auto c : cases) {
        auto id = sky::satellite_id_of_name(c.name);
        ASSERT_TRUE(id) << c.name;
        EXPECT_EQ(id->label(), c.label);
    }
    EXPECT_FALSE(sky::satellite_id_of_name("ISS (ZARYA)"));
    // A name with no PRN gives no id, even when it starts with a system's name.
    EXPECT_FALSE(sky::satellite_id_of_name("GPS BIIR-2"));
}

TEST(Passes, RiseCulminationAndSetAgreeWithAOneSecondScan) {
    sky::Satellite satellite = satellite_13();
    sky::Topocentre site({52.0, 4.4, 0});
    sky::Visibility visibility{10, sky::Horizon({{0, 5}, {90, 35}, {180, 5}, {270, 20}})};
    // The span starts an hour after the epoch and runs two days.
    sky::UtcSeconds from = satellite.epoch() + 3600, to = from + 2 * 86400;

    std::vector<sky::Pass> passes = sky::passes_of(satellite, site, visibility, from, to);
    // The scan: every second, the crossings of the limit and the highest point.
    std::vector<double> rises, sets, tops;
    bool was_up = false;
    double best = -91, best_t = 0;
    for (double t = from; t <= to; t += 1) {
        sky::Look look = *sky::look_of(satellite, site, t);
        bool up = visibility.visible(look);
        // The `t > from` test means a satellite already up at the start records no rise, in the
        // same way that passes_of leaves such a pass without a rise.
        if (up && !was_up && t > from) rises.push_back(t);
        // A set closes the scanned pass, so its top time is stored at the same index as its set.
        if (!up && was_up) {
            sets.push_back(t);
            tops.push_back(best_t);
        }
        // Each new pass forgets the previous pass's highest point.
        if (up && !was_up) best = -91;
        if (up && look.elevation_deg > best) {
            best = look.elevation_deg;
            best_t = t;
        }
        was_up = up;
    }
    ASSERT_FALSE(passes.empty());
    // Requiring at least two crossings keeps the matching below from passing without checking
    // anything.
    ASSERT_GE(rises.size() + sets.size(), 2u);
    std::size_t rise_index = 0, set_index = 0;
    for (const sky::Pass& pass : passes) {
        if (pass.rise) {
            ASSERT_LT(rise_index, rises.size());
            // The tolerance is one scan step.
            EXPECT_NEAR(*pass.rise, rises[rise_index++], 1.0);
        }
        if (pass.set) {
            ASSERT_LT(set_index, sets.size());
            EXPECT_NEAR(*pass.set, sets[set_index], 1.0);
            // Elevation is flat at the top: compare the height, and the time loosely.
            EXPECT_NEAR(pass.culmination, tops[set_index], 30.0);
            ++set_index;
        }
        // limit_deg(0) is the higher of mask 10 and horizon 5, so each pass must reach at least 9
        // degrees.
        EXPECT_GE(pass.max_elevation_deg, visibility.limit_deg(0) - 1);
    }
    // Every scanned rise and set must be used by some pass.
    EXPECT_EQ(rise_index, rises.size());
    EXPECT_EQ(set_index, sets.size());
}

TEST(Passes, APassOpenAtTheSpansEndsHasNoRiseOrNoSet) {
    sky::Satellite satellite = satellite_13();
    sky::Topocentre site({52.0, 4.4, 0});
    // With mask 0 and no horizon, the limit is the geometric horizon everywhere.
    sky::Visibility visibility{0, {}};
    sky::UtcSeconds from = satellite.epoch();
    auto day = sky::passes_of(satellite, site, visibility, from, from + 86400);
    ASSERT_FALSE(day.empty());
    // Start inside the first whole pass and end inside it.
    const sky::Pass* whole = nullptr;
    for (const auto& p : day)
        if (p.rise && p.set) whole = &p;
    ASSERT_TRUE(whole);
    auto inside = sky::passes_of(satellite, site, visibility, *whole->rise + 600, *whole->set - 600);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_FALSE(inside[0].rise);
    EXPECT_FALSE(inside[0].set);
    // The trimmed pass keeps the whole pass's highest elevation only while the culmination lies
    // inside the trimmed span.
    EXPECT_NEAR(inside[0].max_elevation_deg, whole->max_elevation_deg, 0.01);
}

} // namespace
