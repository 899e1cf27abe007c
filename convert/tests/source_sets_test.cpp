#include "convert/source_sets.h"

#include "convert/ubx_candidates.h"
#include "ubx/navigation_data.h"
#include "gnss/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Kind = convert::SourceItem::Kind;
const std::string data_dir = CONVERT_TEST_DATA_DIR;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch file holding `text`, removed at the end of the test.
struct ScratchFile {
    std::string path;
    explicit ScratchFile(const std::string& text) {
        char name[] = "/tmp/source_sets_XXXXXX";
        int fd = ::mkstemp(name);
        path = name;
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    ~ScratchFile() { std::remove(path.c_str()); }
};

std::string kinds_of(const convert::SourceSets& sets) {
    std::string kinds;
    for (const convert::SourceItem& item : sets.items)
        kinds += item.kind == Kind::candidate ? 'c' : item.kind == Kind::problem ? 'p' : item.kind == Kind::cut ? 'x'
                : item.kind == Kind::corrupted ? '!' : '?';
    return kinds;
}

// A YUMA record of the sample's shape.
std::string yuma_record(const std::string& id) {
    return "******** Week 862 almanac for PRN-" + id + " ********\n"
           "ID:                         " + id + "\n"
           "Health:                     000\n"
           "Eccentricity:               0.5100727081E-002\n"
           "Time of Applicability(s):  319488.0000\n"
           "Orbital Inclination(rad):   0.9639834877\n"
           "Rate of Right Ascen(r/s):  -0.7817468486E-008\n"
           "SQRT(A)  (m 1/2):           5153.602539\n"
           "Right Ascen at Week(rad):  -0.6558977526E+000\n"
           "Argument of Perigee(rad):   0.458945255\n"
           "Mean Anom(rad):             0.1430319489E+001\n"
           "Af0(s):                     0.1335144043E-004\n"
           "Af1(s/s):                   0.0000000000E+000\n"
           "week:                        862\n\n";
}

// Records and problems keep the file's order; what ends the run (a
// corrupted record, a SEM file with fewer records than announced) comes
// last, and nothing after a corrupted record is read.
TEST(AlmanacSets, ItemsInFileOrderUpToWhatEndsTheRun) {
    std::string bad_sqrt_a = yuma_record("02");
    bad_sqrt_a.replace(bad_sqrt_a.find("5153.602539"), 11, "x");
    std::string no_colon = yuma_record("04");
    no_colon.replace(no_colon.find("(s):"), 4, "(s) ");
    ScratchFile yuma(yuma_record("01") + bad_sqrt_a + yuma_record("03") + no_colon + yuma_record("05"));
    text::LineReader reader;
    ASSERT_TRUE(reader.open(yuma.path));
    convert::SourceSets sets = convert::almanac_sets(*convert::yuma_source(reader));
    EXPECT_EQ(kinds_of(sets), "cpc!");
    EXPECT_EQ(sets.items[0].candidate.values.prn, 1);
    EXPECT_EQ(sets.items[2].candidate.values.prn, 3);
    EXPECT_NE(sets.items[1].message.find("SQRT(A)"), std::string::npos) << sets.items[1].message;

    // The SEM sample announces 31 records; three are left.
    std::istringstream sem_lines(file_text(data_dir + "/sem/orekit_current_w862.al3"));
    std::string line, cut_text;
    for (int n = 0; n < 3 + 3 * 9 && std::getline(sem_lines, line); ++n) cut_text += line + "\n";
    ScratchFile sem(cut_text);
    ASSERT_TRUE(reader.open(sem.path));
    convert::SourceSets sem_sets = convert::almanac_sets(*convert::sem_source(reader));
    EXPECT_EQ(kinds_of(sem_sets), "cccx");
    EXPECT_TRUE(sem_sets.any_record);
}

convert::SourceItem tallied(Kind kind, char system, bool from_almanac, std::size_t source = 0,
                            bool even_if_refused = false) {
    convert::SourceItem item = convert::SourceItem::of(kind);
    item.tally = {system, from_almanac, source, even_if_refused};
    return item;
}

// Only sets count, written ones, or those counted even when refused; by
// system, by where they came from and by source.
TEST(CountSets, WrittenSetsBySystemOriginAndSource) {
    std::vector<convert::SourceItem> items{
        tallied(Kind::broadcast, 'G', false, 0), tallied(Kind::broadcast, 'G', false, 1),
        tallied(Kind::candidate, 'G', true, 1),  tallied(Kind::candidate, 'G', true, 1),   // not written
        tallied(Kind::broadcast, 'R', true, 0, true),                                         // refused, counted
        tallied(Kind::broadcast, 'E', false, 0),                                              // refused
        tallied(Kind::problem, 'C', false, 0)};
    std::vector<bool> written{true, true, true, false, false, false, false};
    auto tallies = convert::count_sets(items, written);
    EXPECT_EQ(tallies.size(), 2u);
    const convert::SystemTally& gps = tallies['G'];
    EXPECT_EQ(gps.ephemeris, 2);
    EXPECT_EQ(gps.almanac, 1);
    EXPECT_EQ(gps.ephemeris_by_source, (std::map<std::size_t, int>{{0, 1}, {1, 1}}));
    EXPECT_EQ(gps.almanac_by_source, (std::map<std::size_t, int>{{1, 1}}));
    EXPECT_EQ(tallies['R'].almanac, 1);
    EXPECT_EQ(tallies['R'].ephemeris, 0);
}

// A RINEX file's items are its fitted sets; its summary counts the
// written ones per system and names its worst fit, and every satellite
// without a set is named.
TEST(RinexSourceSets, ItemsAreTheFittedSetsAndTheSummaryTheirFits) {
    text::LineReader reader;
    ASSERT_TRUE(reader.open(data_dir + "/rinex/glob200a_prn02_04_05_07.15n"));
    auto read = convert::read_navigation(reader, "mixed", time_scale::built_in_leap_seconds());
    ASSERT_TRUE(std::holds_alternative<rinex::NavigationFile>(read)) << std::get<std::string>(read);
    rinex::NavigationFile file = std::get<rinex::NavigationFile>(read);
    convert::NavigationRead navigation = convert::check_navigation(file);
    EXPECT_EQ(navigation.ephemerides, file.ephemerides.size() + navigation.left_out.size());
    EXPECT_FALSE(navigation.kinds_read.empty());

    auto everyone = [](char, int prn, double) -> std::optional<satellites::SatelliteIdentity> {
        if (prn == 7) return std::nullopt;
        return satellites::SatelliteIdentity{80000 + prn, "2011-036A", 'U'};
    };
    convert::SourceSets sets = convert::rinex_sets(file, time_scale::built_in_leap_seconds(), {}, everyone, "unknown");
    EXPECT_FALSE(sets.almanac_reports);
    const auto& summary = std::get<convert::RinexSummary>(sets.summary);
    std::set<std::string> left_out;
    for (const convert::LeftOutSet& s : summary.left_out) left_out.insert(s.name);
    ASSERT_EQ(summary.systems.size(), 1u);
    EXPECT_EQ(summary.systems[0].written, 3u);  // PRN 07 unknown
    for (const convert::SystemFits& fits : summary.systems) {
        SCOPED_TRACE(fits.system);
        std::size_t items = 0;
        double worst = 0;
        for (const convert::SourceItem& item : sets.items) {
            if (item.broadcast.system != fits.system) continue;
            EXPECT_EQ(item.kind, Kind::broadcast);
            EXPECT_TRUE(item.broadcast.fitted());
            EXPECT_FALSE(left_out.count(item.broadcast.name));
            ++items;
            worst = std::max(worst, item.broadcast.outcome.accuracy.rms_km);
        }
        EXPECT_EQ(fits.written, items);
        EXPECT_EQ(static_cast<std::size_t>(fits.satellites), items + std::count_if(summary.left_out.begin(), summary.left_out.end(), [&](const convert::LeftOutSet& s) {
            return s.name.starts_with(gnss::system_label(fits.system));
        }));
        if (items == 0) continue;
        EXPECT_DOUBLE_EQ(fits.worst_rms_km, worst);
        EXPECT_LE(fits.median_rms_km, fits.worst_rms_km);
    }
    // The satellites the lookup does not know are left out, for that reason.
    for (const convert::LeftOutSet& s : summary.left_out)
        if (s.name.ends_with("=07")) {
            EXPECT_EQ(s.why, "unknown");
        }
}

convert::SatelliteSet ephemeris_set(char system, int prn, bool fitted, double newest_gps_seconds) {
    convert::SatelliteSet s;
    s.system = system;
    s.prn = prn;
    s.name = "GPS PRN=" + std::to_string(prn);
    s.outcome = fitted ? convert::Outcome::fitted({}, {}) : convert::Outcome::refused("its ephemerides cover 1.0 h");
    s.identity.catalogue_number = 40000 + prn;
    s.newest_reference_gps_seconds = newest_gps_seconds;
    return s;
}

convert::AlmanacCandidate almanac_candidate(int prn, int week_10_bit) {
    convert::AlmanacCandidate c;
    c.values.prn = static_cast<std::int16_t>(prn);
    c.values.week = week_10_bit;
    c.values.time_of_applicability = 319488;
    c.name = "PRN " + std::to_string(prn);
    return c;
}

convert::SourceItem set_item(const convert::SatelliteSet& set, bool from_almanac) {
    convert::SourceItem item = convert::SourceItem::of(Kind::broadcast);
    item.broadcast = set;
    item.tally.system = set.system;
    item.tally.from_almanac = from_almanac;
    return item;
}

convert::SourceItem candidate_item(int prn, int week_10_bit) {
    convert::SourceItem item = convert::SourceItem::of(Kind::candidate);
    item.candidate = almanac_candidate(prn, week_10_bit);
    return item;
}

// --with: the fitted ephemerides win, the almanac fills in (and the
// satellite whose ephemerides gave none says so), and the almanacs' weeks
// take the era of the newest GPS ephemeris unless a week is given.
TEST(CombinedSets, EphemeridesFirstAlmanacFillsInEraFromTheEphemerides) {
    const double week_2100 = 2100 * 604800.0 + 3600;
    std::vector<convert::SourceSets> sources(2);
    sources[0].items = {set_item(ephemeris_set('G', 5, true, week_2100), false)};
    convert::RinexSummary rinex;
    rinex.left_out = {{"GPS PRN=7", "its ephemerides cover 1.0 h", 'G', 7}};
    sources[0].summary = rinex;
    sources[1].items = {candidate_item(5, 2100 % 1024), candidate_item(7, 2100 % 1024), candidate_item(9, 2100 % 1024)};
    convert::SourceSets sets = convert::combined_sets(sources, {"brdc.rnx", "YUMA.TXT"}, std::nullopt, 2020);
    ASSERT_EQ(sets.items.size(), 3u);
    EXPECT_EQ(sets.items[0].kind, Kind::broadcast);
    EXPECT_EQ(sets.items[0].broadcast.prn, 5);
    EXPECT_EQ(sets.items[0].tally.source, 0u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(sets.items[i].kind, Kind::candidate);
        EXPECT_TRUE(sets.items[i].tally.from_almanac);
        EXPECT_EQ(sets.items[i].tally.source, 1u);
    }
    EXPECT_EQ(sets.items[1].candidate.values.prn, 7);
    EXPECT_EQ(sets.almanac_week, 2100);
    const auto& summary = std::get<convert::CombinedSummary>(sets.summary);
    ASSERT_EQ(summary.left_out.size(), 1u);
    EXPECT_EQ(summary.left_out[0].set.name, "GPS PRN=7");
    EXPECT_TRUE(summary.left_out[0].almanac_instead);

    // A week given is the era: none is taken from the ephemerides.
    EXPECT_FALSE(convert::combined_sets(sources, {"a", "b"}, 2100, 2020).almanac_week);
}

// One satellite offered by two sources of different forms: ephemerides
// (broadcast or precise) over an almanac whatever their age, then the
// newer; the order the sources are named in changes nothing.
TEST(CombinedSets, OneSatelliteTwoFormsTheRuleHoldsBothWays) {
    const double toa = 2100 * 604800.0 + 319488;  // the candidates' time of applicability
    struct Case {
        const char* what;
        convert::SourceItem first, second;
        std::size_t winner;  // 0: first, 1: second
    };
    const Case cases[] = {
        {"older ephemerides over a newer almanac record", set_item(ephemeris_set('G', 5, true, toa - 86400), false),
         candidate_item(5, 2100 % 1024), 0},
        {"older ephemerides over a newer almanac orbit", set_item(ephemeris_set('G', 5, true, toa - 86400), false),
         set_item(ephemeris_set('G', 5, true, toa + 86400), true), 0},
        {"of two ephemerides the newer", set_item(ephemeris_set('G', 5, true, toa), false),
         set_item(ephemeris_set('G', 5, true, toa + 900), false), 1},
        {"an almanac orbit newer than an almanac record", set_item(ephemeris_set('G', 5, true, toa + 3600), true),
         candidate_item(5, 2100 % 1024), 0},
        {"an almanac record newer than an almanac orbit", set_item(ephemeris_set('G', 5, true, toa - 3600), true),
         candidate_item(5, 2100 % 1024), 1},
    };
    for (const Case& c : cases)
        for (bool swapped : {false, true}) {
            std::vector<convert::SourceSets> sources(2);
            sources[swapped ? 1 : 0].items = {c.first};
            sources[swapped ? 0 : 1].items = {c.second};
            convert::SourceSets sets = convert::combined_sets(sources, {"a", "b"}, 2100, 2020);
            ASSERT_EQ(sets.items.size(), 1u) << c.what;
            const convert::SourceItem& winner = c.winner == 0 ? c.first : c.second;
            EXPECT_EQ(sets.items[0].tally.source, (c.winner == 0) != swapped ? 0u : 1u) << c.what << swapped;
            EXPECT_EQ(sets.items[0].kind, winner.kind) << c.what;
            EXPECT_EQ(sets.items[0].tally.from_almanac, winner.kind == Kind::candidate || winner.tally.from_almanac)
                << c.what;
        }
}

// A u-blox log's GLONASS satellites whose hour of ephemerides gives no
// set get their almanac set, and the line about them points to it.
TEST(LogSets, LeftOutSatellitesPointToTheirAlmanacSets) {
    text::LineReader reader;
    ASSERT_TRUE(reader.open(data_dir + "/ubx/gpsd_ublox-glo.log"));
    ubx::NavigationCollector collector;
    ASSERT_TRUE(convert::collect_log(reader, collector));
    auto week = convert::log_week(collector, std::nullopt, 2448).week;  // the clock in December 2026
    ASSERT_TRUE(week);
    auto everyone = [](char, int prn, double) -> std::optional<satellites::SatelliteIdentity> {
        return satellites::SatelliteIdentity{80000 + prn, "2011-036A", 'U'};
    };
    convert::LogSets log = convert::log_sets(collector, *week, time_scale::built_in_leap_seconds(), {}, everyone, "");
    EXPECT_EQ(log.sets.almanac_week, week);
    const auto& summary = std::get<convert::LogSummary>(log.sets.summary);
    int pointing = 0;
    for (const convert::LogLeftOut& s : summary.left_out) {
        if (!s.almanac_item) continue;
        ++pointing;
        const convert::SourceItem& item = log.sets.items.at(*s.almanac_item);
        EXPECT_EQ(item.kind, Kind::broadcast);
        EXPECT_TRUE(item.tally.from_almanac);
        EXPECT_TRUE(item.tally.even_if_refused);
        EXPECT_EQ(item.broadcast.name, s.set.name);
    }
    EXPECT_GE(pointing, 4);
    // Every slot's set comes from the almanac.
    EXPECT_EQ(convert::count_sets(log.sets.items, std::vector<bool>(log.sets.items.size(), true))['R'].almanac, 24);
}

// The GLONASS-M strings of the log carry UT1-UTC (B1, B2): it agrees with
// the IERS series for that day, and every set of the log is fitted with it.
TEST(LogSets, GlonassUt1UtcAgreesWithTheIersSeries) {
    text::LineReader reader;
    ASSERT_TRUE(reader.open(data_dir + "/ubx/gpsd_ublox-glo.log"));
    ubx::NavigationCollector collector;
    ASSERT_TRUE(convert::collect_log(reader, collector));
    auto records = ubx::glonass_ut1_records(collector, 18);
    ASSERT_FALSE(records.empty());
    auto series = time_scale::read_eop_series(EOP_SERIES_PATH);
    ASSERT_TRUE(std::holds_alternative<time_scale::EopSeries>(series));
    for (const auto& r : records) {
        double noon = std::floor(r.reference_utc_mjd) + 1.5;
        auto iers = time_scale::series_ut1_utc_at(std::get<time_scale::EopSeries>(series), noon);
        ASSERT_TRUE(iers);
        double decoded = r.seconds + r.seconds_per_day * (noon - r.reference_utc_mjd);
        EXPECT_NEAR(decoded, *iers, 0.05) << "MJD " << noon;
        // The drift is that of the length of day: a few milliseconds.
        EXPECT_LT(std::fabs(r.seconds_per_day), 0.004);
    }

    auto week = convert::log_week(collector, std::nullopt, 2026).week;
    ASSERT_TRUE(week);
    auto everyone = [](char, int prn, double) -> std::optional<satellites::SatelliteIdentity> {
        return satellites::SatelliteIdentity{80000 + prn, "2011-036A", 'U'};
    };
    time_scale::Ut1Setting option;
    option.option_s = 0.5;  // the log's own value comes first
    convert::LogSets log = convert::log_sets(collector, *week, time_scale::built_in_leap_seconds(), option, everyone, "");
    EXPECT_EQ(log.sets.ut1_records.size(), records.size());
    int fitted = 0;
    for (const convert::SourceItem& item : log.sets.items) {
        if (item.kind != Kind::broadcast || !item.broadcast.fitted()) continue;
        ++fitted;
        EXPECT_EQ(item.broadcast.ut1_utc.origin, time_scale::Ut1Origin::input) << item.broadcast.name;
        EXPECT_NEAR(item.broadcast.ut1_utc.seconds, records.front().seconds, 0.01) << item.broadcast.name;
    }
    EXPECT_GT(fitted, 0);
}

} // namespace

// A log's broadcast week takes the latest era that does not put it after
// the clock: a log is read after it was recorded.
TEST(LogWeek, TheLatestEraNotAfterTheClock) {
    struct Case {
        std::int64_t week_10bit, clock_week, full_week;
    } cases[] = {
        {457, 2448, 1481},   // May 2008 read in December 2026 (the clock-year rule gave 2505, 2028)
        {69, 2448, 2117},    // August 2020
        {400, 2448, 2448},   // the clock's own week
        {401, 2448, 1425},   // one week after the clock: the era before
        {0, 2048, 2048},     // the rollover of April 2019
        {1023, 2048, 2047},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert::week_not_after(c.week_10bit, c.clock_week), c.full_week) << c.week_10bit << " " << c.clock_week;
}
