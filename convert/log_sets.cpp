// A u-blox log's sets: its broadcast ephemerides checked and fitted, its
// almanacs where the ephemerides gave no set, in the order choose_log_sets
// gives them.
#include "convert/source_sets.h"

#include "convert/almanac_values.h"
#include "convert/log_choice.h"
#include "convert/navigation_checks.h"
#include "convert/record_values.h"
#include "convert/ubx_candidates.h"
#include "gnss/system.h"
#include "text/number_text.h"
#include "time/time_scales.h"
#include "ubx/navigation_data.h"

#include <cmath>

#include <tuple>

namespace convert {
namespace {

// Where a satellite's key numbers it: its PRN or slot (QZSS from 193) plus
// 1000 for each system before its own.
int satellite_key(char system, int prn) { return static_cast<int>(gnss::system_order(system)) * 1000 + prn; }

SourceItem broadcast_item(const SatelliteSet& set, bool from_almanac) {
    SourceItem item = SourceItem::of(SourceItem::Kind::broadcast);
    item.broadcast = set;
    item.tally.system = set.system;
    item.tally.from_almanac = from_almanac;
    // An almanac orbit's set counts as written even when GPS.TLE refuses it.
    item.tally.even_if_refused = from_almanac;
    return item;
}

// A GPS almanac page's record, converted as a YUMA record is.
SourceItem gps_almanac_item(const yuma::AlmanacRecord& record) {
    std::string name = text::format_text("PRN %d", record.prn);
    SourceItem item = SourceItem::of(SourceItem::Kind::candidate);
    if (auto bad = almanac_record_values(record, item.candidate.values))
        return SourceItem::of(SourceItem::Kind::problem,
                              text::format_text("\r\nBAD < %s > value in the almanac page of %s ...",
                                                record_keywords[*bad], name.c_str()));
    item.candidate.name = name;
    // What refuses a record the conversion cannot date or whose orbit has no
    // finite mean motion: said in red like any other refused record.
    item.candidate.bad_sqrt_a = text::format_text("\r\nBAD < %s > value in the almanac page of %s ...",
                                                  record_keywords[sqrt_a_keyword], name.c_str());
    item.candidate.bad_week = text::format_text(
        "\r\nThe almanac of %s is left out: its epoch lies outside the years an element set can date ...",
        name.c_str());
    item.tally.system = 'G';
    item.tally.from_almanac = true;
    return item;
}

} // namespace

LogSets log_sets(const ubx::NavigationCollector& collector, std::int64_t full_week,
                 const time_scale::LeapSecondTable& leap_seconds, const time_scale::Ut1Setting& ut1,
                 const IdentityLookup& identity, const std::string& unknown_reason, int fit_days,
                 const SatelliteProgress& progress) {
    int week = static_cast<int>(full_week);
    time_scale::Instant week_start =
        time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(full_week) * time_scale::seconds_per_week;
    int gps_minus_utc = time_scale::gps_minus_utc_at(leap_seconds, week_start);

    LogSets result;
    gnss::NavigationData broadcast = ubx::navigation_data(collector, week, gps_minus_utc);
    std::tie(result.oldest_gps_week, result.newest_gps_week) = gps_ephemeris_weeks(broadcast, week);
    // The checks a RINEX file's data passes, on the log's.
    CheckedNavigation checked = check_navigation_data(broadcast);
    result.set_aside = std::move(checked.set_aside);
    result.left_out = std::move(checked.left_out);
    const std::vector<time_scale::Ut1Record>& ut1_records = broadcast.ut1_records;
    // The broadcast ephemerides' fits are what takes time.
    std::vector<SatelliteSet> sets =
        rinex_element_sets(broadcast, leap_seconds, ut1, identity, unknown_reason, fit_days, progress);
    const std::vector<yuma::AlmanacRecord>& almanac = broadcast.gps_almanacs;
    // The GLONASS almanacs are sampled over the day up to the log's newest time.
    auto newest = collector.newest_gps_time();
    double to = static_cast<double>(week) * time_scale::seconds_per_week + (newest ? newest->seconds_of_week : 0);
    gnss::NavigationData glonass_almanac_orbits =
        glonass_almanac_ephemerides(broadcast.glonass_almanacs, std::floor(to / 60) * 60, gps_minus_utc);
    glonass_almanac_orbits.ut1_records = ut1_records;
    std::vector<SatelliteSet> glonass_almanac_sets =
        rinex_element_sets(glonass_almanac_orbits, leap_seconds, ut1, identity, unknown_reason, fit_days);
    gnss::NavigationData keplerian_almanac_orbits = keplerian_almanac_ephemerides(broadcast.keplerian_almanacs, sets);
    keplerian_almanac_orbits.ut1_records = ut1_records;
    std::vector<SatelliteSet> keplerian_almanac_sets =
        rinex_element_sets(keplerian_almanac_orbits, leap_seconds, ut1, identity, unknown_reason, fit_days);

    SourceSets& out = result.sets;
    out.almanac_week = full_week;
    out.ut1_records = ut1_records;
    LogSummary summary;
    for (const SatelliteSet& s : sets)
        if (summary.ephemeris_systems.find(s.system) == std::string::npos) summary.ephemeris_systems += s.system;
    // The item of the almanac set written in place of a satellite's
    // ephemerides, by satellite key.
    std::map<int, std::size_t> almanac_instead;
    // With whether an almanac of it came, and whether the set is an almanac orbit's.
    std::vector<std::tuple<const SatelliteSet*, bool, bool>> left_out;
    for (const LogChoice& c : choose_log_sets(sets, almanac, glonass_almanac_sets, keplerian_almanac_sets)) {
        switch (c.source) {
        case SetSource::ephemeris: out.items.push_back(broadcast_item(*c.ephemeris, false)); break;
        case SetSource::almanac:
            out.items.push_back(c.almanac_set ? broadcast_item(*c.almanac_set, true) : gps_almanac_item(*c.gps_almanac));
            if (c.ephemerides_heard) almanac_instead[satellite_key(c.system, c.prn)] = out.items.size() - 1;
            break;
        case SetSource::none:
            if (c.almanac_set) left_out.push_back({c.almanac_set, true, true});
            break;
        }
        if (c.ephemeris_left_out()) left_out.push_back({c.ephemeris, c.almanac_set || c.gps_almanac, false});
    }
    for (const auto& [s, almanac_heard, almanac_orbit] : left_out) {
        LogLeftOut entry{{s->name, s->outcome.why, s->system, s->prn, almanac_orbit}, std::nullopt, almanac_heard};
        if (auto instead = almanac_instead.find(satellite_key(s->system, s->prn)); instead != almanac_instead.end())
            entry.almanac_item = instead->second;
        summary.left_out.push_back(std::move(entry));
    }
    summary.mixed_issues = collector.mixed_issues();
    out.summary = std::move(summary);
    return result;
}

} // namespace convert
