// A source read into what the run loop writes: its items in write order
// (almanac candidates, sets from broadcast ephemerides or almanac orbits,
// problems, what ends the run) and what its summary shows. One reader per
// form of input: almanacs (YUMA, SEM), a RINEX navigation file, a u-blox
// log, and several sources at once (--with). Nothing here prints.
#pragma once

#include "convert/almanac_source.h"
#include "convert/rinex_sets.h"
#include "convert/source_item.h"
#include "convert/ephemeris_check.h"
#include "rinex/navigation_file.h"
#include "text/line_reader.h"
#include "time/leap_seconds.h"
#include "ubx/navigation_collector.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace convert {

// A satellite without a set, and why.
struct LeftOutSet {
    std::string name;  // "GPS PRN=05"
    std::string why;
    char system = 'G';
    int prn = 0;
    bool almanac_orbit = false;  // the set of an almanac's orbit, not of ephemerides
};

// A RINEX file's summary: per system the sets written and the median and
// worst rms of their fits, the SBAS records (no orbit for a set), and the
// satellites without a set.
struct SystemFits {
    char system = 'G';
    int satellites = 0;
    std::size_t written = 0;
    double median_rms_km = 0;
    double worst_rms_km = 0;
    std::string worst_name;
};
struct RinexSummary {
    std::string fitted_to = "broadcast orbit";  // what the rms is measured against
    std::vector<SystemFits> systems;  // GPS, GLONASS, Galileo, BeiDou, QZSS, NavIC: those the file holds
    std::optional<int> sbas_records;
    std::vector<LeftOutSet> left_out;
    // The satellites with stretches an integrated orbit would have filled,
    // left out for a fit too far from their ephemerides: the count and the
    // worst fit's rms (m).
    struct RefusedStretches {
        std::string name;
        std::size_t stretches = 0;
        double worst_rms_m = 0;
    };
    std::vector<RefusedStretches> integrated_left_out;
};

// A u-blox log's summary: the systems with ephemeris sets, the satellites
// whose ephemerides gave no set (with the item of the almanac set written
// in their place, when there is one), the satellites whose ephemerides mix
// issues.
struct LogLeftOut {
    LeftOutSet set;
    std::optional<std::size_t> almanac_item;
    bool almanac_heard = true;  // false: the log held no almanac of it either
};
struct LogSummary {
    std::string ephemeris_systems;  // letters
    std::vector<LogLeftOut> left_out;
    std::map<std::pair<char, int>, std::string> mixed_issues;
};

// --with: the sources' names and the satellites whose ephemerides gave no
// set, by source.
struct CombinedLeftOut {
    LeftOutSet set;
    std::size_t source = 0;
    bool almanac_instead = false;  // its almanac set is written
};
struct CombinedSummary {
    std::vector<std::string> paths;
    std::vector<bool> precise;  // by source: its sets are fitted to precise positions (SP3)
    std::vector<CombinedLeftOut> left_out;
    // When the sources' newest times lie more than three days apart, each
    // source with its time: "a.rnx (2020-06-25 23:45:00 GPS), b.alm (...)".
    std::string apart;
};

struct SourceSets {
    std::vector<SourceItem> items;  // in write order
    // An almanac's: false when the file held nothing of an almanac.
    bool any_record = true;
    std::optional<std::string> note_after_summary;
    // The era the almanac candidates' 10-bit weeks take, when the source
    // dates them (a u-blox log's week, --with's newest GPS ephemeris).
    std::optional<std::int64_t> almanac_week;
    // What dated it, when not the command line: "the newest GPS ephemeris",
    // "the receiver's navigation solution".
    std::string almanac_week_from;
    // The identified count and the fit summary follow the summary: not for
    // a RINEX file, whose every set is fitted and identified.
    bool almanac_reports = true;
    // UT1-UTC as the source itself gives it, for the almanac records it
    // holds (a u-blox log's GLONASS-M almanacs).
    std::vector<time_scale::Ut1Record> ut1_records;
    std::variant<std::monostate, RinexSummary, LogSummary, CombinedSummary> summary;
};

// --- almanacs ---

// Every record of an almanac, up to what ends the run; a cut the file shows
// only as a whole comes last.
SourceSets almanac_sets(AlmanacSource& source);

// --- RINEX navigation files ---

// What a navigation file held, for the lines that show it: the kinds of
// record read (with an ephemeris kept) and passed over (SBAS), the
// ephemerides read, what the reader set aside, and the ephemerides the
// checks left out.
struct NavigationRead {
    double version = 0;
    std::string kinds_read;    // "GPS 12, GLONASS 3"
    std::string kinds_passed;  // "SBAS 4"
    std::size_t ephemerides = 0;
    std::vector<std::string> set_aside;
    std::vector<convert::LeftOutEphemeris> left_out;
};

// The file read, GLONASS records (dated in UTC) put on the GPS scale by the
// leap seconds; the reader's problem otherwise.
std::variant<rinex::NavigationFile, std::string> read_navigation(text::LineReader& reader, const std::string& path,
                                                                 const time_scale::LeapSecondTable& leap_seconds);

// The file's ephemerides checked: those that pass stay in it.
NavigationRead check_navigation(rinex::NavigationFile& file);

// True when an ephemeris was left out for its own values (the run's status becomes 1).
bool any_value_fault(const std::vector<convert::LeftOutEphemeris>& left_out);

// The fitted sets as broadcast items, in their order; no almanac reports.
SourceSets broadcast_sets(const std::vector<SatelliteSet>& sets);

// Per system the satellites, the sets written and their rms; the
// satellites without a set.
RinexSummary fits_summary(const std::vector<SatelliteSet>& sets);

// Each satellite's fitted set, and the summary.
SourceSets rinex_sets(const rinex::NavigationFile& checked, const time_scale::LeapSecondTable& leap_seconds,
                      const time_scale::Ut1Setting& ut1, const IdentityLookup& identity,
                      const std::string& unknown_reason, int fit_days = 1, const SatelliteProgress& progress = {});

// --- u-blox logs ---

struct LogSets {
    SourceSets sets;
    int oldest_gps_week = 0, newest_gps_week = 0;   // of its GPS ephemerides
    std::vector<convert::LeftOutEphemeris> left_out;  // by the checks
    // GLONASS ephemerides set aside as a RINEX file's are, one line each.
    std::vector<std::string> set_aside;
};

// A log's items and summary from its sets: each satellite's offers (its
// ephemeris set, its GPS almanac record or its almanac orbit's set) chosen
// by gather_offers as --with's are (ephemerides over an almanac, then the
// newer). Written GPS by PRN (1..32), GLONASS by slot (1..24), then for
// each other system its ephemeris sets followed by its almanac sets; every
// satellite whose ephemerides (or almanac orbit) gave no set is named, with
// the item written in its place. A GPS record whose values fail is refused
// where its set would be written. The almanac records' weeks are widened
// near `full_week`.
SourceSets log_items(const std::vector<SatelliteSet>& ephemeris_sets, const std::vector<yuma::AlmanacRecord>& gps_almanac,
                     const std::vector<SatelliteSet>& glonass_almanac_sets,
                     const std::vector<SatelliteSet>& keplerian_almanac_sets, std::int64_t full_week);

// The log's sets of GPS week `week`: its data (ubx::navigation_data)
// checked as a RINEX file's is (check_navigation_data), fitted, and each
// satellite's set chosen by log_items.
// The GLONASS-M almanacs' UT1-UTC (B1, B2) heard in the log comes before
// what `ut1` says, for every fit.
LogSets log_sets(const ubx::NavigationCollector& collector, std::int64_t week,
                 const time_scale::LeapSecondTable& leap_seconds, const time_scale::Ut1Setting& ut1,
                 const IdentityLookup& identity, const std::string& unknown_reason, int fit_days = 1,
                 const SatelliteProgress& progress = {});

// --- several sources (--with) ---

// Each satellite's set from its best offer among the sources, each read as
// it would be alone (almanac_sets, rinex_sets, sp3_sets, log_sets). The
// almanacs' weeks take their era from the week given, else from the newest
// GPS ephemeris set, else from a source that dates its almanacs (a u-blox
// log), else from the clock's year; `almanac_week` is set when not given.
// The sources' UT1-UTC records are gathered for the almanacs' fits.
SourceSets combined_sets(const std::vector<SourceSets>& sources, const std::vector<std::string>& paths,
                         std::optional<std::int64_t> given_week, int clock_year);

// --- counts ---

// The sets of one system that counted (written, or counted even when
// refused), by where they came from and by source.
struct SystemTally {
    int ephemeris = 0;
    int almanac = 0;
    std::map<std::size_t, int> ephemeris_by_source, almanac_by_source;
};
std::map<char, SystemTally> count_sets(const std::vector<SourceItem>& items, const std::vector<bool>& written);

// Whether an item counts in the summary once the loop has written it or not.
bool counts(const SourceItem& item, bool written);

} // namespace convert
