// A u-blox log's satellites, each given its set by the chooser of --with
// (ephemerides over an almanac, then the newer), written in the log's order,
// with every satellite whose ephemerides gave no set named.
#include "convert/source_sets.h"

#include <gtest/gtest.h>

namespace {

using Kind = convert::SourceItem::Kind;

convert::SatelliteSet set_of(char system, int prn, bool fitted, long catalogue_number = 40000) {
    convert::SatelliteSet s;
    s.system = system;
    s.prn = prn;
    s.name = std::string(1, system) + std::to_string(prn);
    s.outcome = fitted ? convert::Outcome::fitted({}, {}) : convert::Outcome::refused("its ephemerides cover 1.0 h");
    s.identity.catalogue_number = catalogue_number;
    return s;
}

// A record the conversion takes, or (sqrt_a 0) one it refuses.
yuma::AlmanacRecord record_of(int prn, double sqrt_a = 5153.6) {
    yuma::AlmanacRecord r;
    r.prn = static_cast<std::int16_t>(prn);
    r.sqrt_a = sqrt_a;
    r.eccentricity = 0.01;
    r.inclination = 0.96;
    r.time_of_applicability = 61440;
    r.week = 2200;
    return r;
}

// Ephemerides win where they gave a set; the almanac fills in, a record
// whose values fail is refused in its place, and the satellite whose
// ephemerides gave none is still named; a satellite of another system has
// no almanac record to fall back on, and its almanac orbit's sets follow
// its ephemeris sets.
TEST(LogItems, EphemeridesFirstTheAlmanacFillsInAndNothingIsLostSilently) {
    std::vector<convert::SatelliteSet> ephemerides{
        set_of('G', 3, true), set_of('G', 5, false), set_of('R', 2, false), set_of('R', 4, false),
        set_of('E', 11, true, 400000),  // beyond Alpha-5: written and refused in GPS.TLE, not left out
        set_of('E', 14, true), set_of('C', 20, false)};
    std::vector<yuma::AlmanacRecord> almanac{record_of(3), record_of(5), record_of(9, 0)};
    std::vector<convert::SatelliteSet> glonass_almanac{set_of('R', 2, true), set_of('R', 4, false)};
    // Galileo and BeiDou almanac sets for the satellites without an ephemeris set.
    std::vector<convert::SatelliteSet> keplerian_almanac{set_of('E', 12, true), set_of('C', 20, true)};

    convert::SourceSets sets = convert::log_items(ephemerides, almanac, glonass_almanac, keplerian_almanac, 2200);
    struct Expected {
        Kind kind;
        char system;
        int prn;
        bool from_almanac;
    };
    const std::vector<Expected> expected{
        {Kind::broadcast, 'G', 3, false}, {Kind::candidate, 'G', 5, true}, {Kind::problem, 'G', 9, true},
        {Kind::broadcast, 'R', 2, true},  {Kind::broadcast, 'E', 11, false}, {Kind::broadcast, 'E', 14, false},
        {Kind::broadcast, 'E', 12, true}, {Kind::broadcast, 'C', 20, true}};
    ASSERT_EQ(sets.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const convert::SourceItem& item = sets.items[i];
        EXPECT_EQ(item.kind, expected[i].kind);
        if (item.kind == Kind::broadcast) {
            EXPECT_EQ(item.broadcast.system, expected[i].system);
            EXPECT_EQ(item.broadcast.prn, expected[i].prn);
            EXPECT_EQ(item.tally.from_almanac, expected[i].from_almanac);
        }
    }
    EXPECT_EQ(sets.items[1].candidate.name, "PRN 5");
    EXPECT_EQ(sets.items[2].message, "\r\nBAD < SQRT(A) > value in the almanac page of PRN 9 ...");

    // Named, in the order the sets are written: an almanac orbit's set left
    // out before the ephemerides of its satellite; each with the item of the
    // almanac set written in its place.
    const auto& summary = std::get<convert::LogSummary>(sets.summary);
    struct LeftOut {
        std::string name;
        bool almanac_orbit, almanac_heard;
        std::optional<std::size_t> almanac_item;
    };
    const std::vector<LeftOut> left_out{{"G5", false, true, 1},
                                        {"R2", false, true, 3},
                                        {"R4", true, true, std::nullopt},
                                        {"R4", false, true, std::nullopt},
                                        {"C20", false, false, 7}};
    ASSERT_EQ(summary.left_out.size(), left_out.size());
    for (std::size_t i = 0; i < left_out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(summary.left_out[i].set.name, left_out[i].name);
        EXPECT_EQ(summary.left_out[i].set.almanac_orbit, left_out[i].almanac_orbit);
        EXPECT_EQ(summary.left_out[i].almanac_heard, left_out[i].almanac_heard);
        EXPECT_EQ(summary.left_out[i].almanac_item, left_out[i].almanac_item);
    }
    EXPECT_EQ(summary.ephemeris_systems, "GREC");
}

} // namespace
