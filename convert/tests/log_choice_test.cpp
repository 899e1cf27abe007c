#include "convert/log_choice.h"

#include <gtest/gtest.h>

namespace {

convert::SatelliteSet set_of(char system, int prn, bool fitted, long catalogue_number = 40000) {
    convert::SatelliteSet s;
    s.system = system;
    s.prn = prn;
    s.outcome = fitted ? convert::Outcome::fitted({}, {}) : convert::Outcome::refused("its ephemerides cover 1.0 h");
    s.identity.catalogue_number = catalogue_number;
    return s;
}

yuma::AlmanacRecord record_of(int prn) {
    yuma::AlmanacRecord r;
    r.prn = prn;
    return r;
}

// Ephemerides win where they gave a set; the almanac fills in, and the
// satellite whose ephemerides gave none is still named; a satellite of
// another system has no almanac to fall back on.
TEST(LogChoice, EphemeridesFirstTheAlmanacFillsInAndNothingIsLostSilently) {
    std::vector<convert::SatelliteSet> ephemerides{
        set_of('G', 3, true), set_of('G', 5, false), set_of('R', 2, false), set_of('R', 4, false),
        set_of('E', 11, true, 400000),  // beyond Alpha-5: written and refused in GPS.TLE, not left out
        set_of('C', 20, false)};
    std::vector<yuma::AlmanacRecord> almanac{record_of(3), record_of(5), record_of(9)};
    std::vector<convert::SatelliteSet> glonass_almanac{set_of('R', 2, true), set_of('R', 4, false)};

    // Galileo and BeiDou almanac sets for the satellites without an ephemeris set.
    std::vector<convert::SatelliteSet> keplerian_almanac{set_of('E', 12, true), set_of('C', 20, true)};

    auto choices = convert::choose_log_sets(ephemerides, almanac, glonass_almanac, keplerian_almanac);
    struct Expected {
        char system;
        int prn;
        convert::SetSource source;
        bool ephemeris_left_out;
        bool ephemerides_heard;
    };
    using convert::SetSource;
    std::vector<Expected> expected{
        {'G', 3, SetSource::ephemeris, false, true}, {'G', 5, SetSource::almanac, true, true},
        {'G', 9, SetSource::almanac, false, false},  {'R', 2, SetSource::almanac, true, true},
        {'R', 4, SetSource::none, true, true},       {'E', 11, SetSource::ephemeris, false, true},
        {'E', 12, SetSource::almanac, false, false}, {'C', 20, SetSource::none, true, true},
        {'C', 20, SetSource::almanac, false, true}};
    ASSERT_EQ(choices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(choices[i].system, expected[i].system);
        EXPECT_EQ(choices[i].prn, expected[i].prn);
        EXPECT_EQ(choices[i].source, expected[i].source);
        EXPECT_EQ(choices[i].ephemeris_left_out(), expected[i].ephemeris_left_out);
        EXPECT_EQ(choices[i].ephemerides_heard, expected[i].ephemerides_heard);
    }
    EXPECT_EQ(choices[1].gps_almanac, &almanac[1]);
    EXPECT_EQ(choices[3].almanac_set, &glonass_almanac[0]);
    EXPECT_EQ(choices[4].almanac_set, &glonass_almanac[1]);  // named in the report as left out too
    EXPECT_EQ(choices[8].almanac_set, &keplerian_almanac[1]);
}

} // namespace
