// A u-blox log's sets: its broadcast ephemerides checked and fitted, its
// almanacs where the ephemerides gave no set, each satellite's chosen among
// its offers as --with chooses among sources.
#include "convert/source_sets.h"

#include "convert/almanac_values.h"
#include "convert/offers.h"
#include "convert/navigation_checks.h"
#include "convert/record_values.h"
#include "convert/ubx_candidates.h"
#include "gnss/system.h"
#include "text/number_text.h"
#include "time/time_scales.h"
#include "ubx/navigation_data.h"

#include <cmath>

#include <algorithm>
#include <tuple>

namespace convert {
namespace {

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

// Which of a log's ephemeris sets are offered: GPS and GLONASS ones when
// GPS.TLE takes them (their almanac fills in otherwise); those of the other
// systems, which have no almanac record to fall back on, whenever fitted (a
// set beyond Alpha-5 is written and refused in GPS.TLE, as a RINEX file's is).
bool offered(const SatelliteSet& s) { return s.system == 'G' || s.system == 'R' ? s.written() : s.fitted(); }

// The satellites a log's sets are made for: GPS PRNs 1..32, GLONASS slots
// 1..24, every satellite of the other systems.
bool in_log(char system, int prn) {
    if (system == 'G') return prn >= 1 && prn <= 32;
    if (system == 'R') return prn >= 1 && prn <= 24;
    return true;
}

// The last set of the satellite in the list, or none.
const SatelliteSet* set_of(const std::vector<SatelliteSet>& sets, char system, int prn) {
    const SatelliteSet* found = nullptr;
    for (const SatelliteSet& s : sets)
        if (s.system == system && s.prn == prn) found = &s;
    return found;
}

} // namespace

SourceSets log_items(const std::vector<SatelliteSet>& ephemeris_sets, const std::vector<yuma::AlmanacRecord>& gps_almanac,
                     const std::vector<SatelliteSet>& glonass_almanac_sets,
                     const std::vector<SatelliteSet>& keplerian_almanac_sets, std::int64_t full_week) {
    // The log's offers, as items of one source.
    std::vector<SourceSets> candidates(1);
    std::vector<SourceItem>& offers = candidates[0].items;
    // A record whose values fail is offered as any other and refused where
    // its set would be written: its problem, by the offer's item.
    std::map<std::size_t, SourceItem> refused;
    for (const SatelliteSet& s : ephemeris_sets)
        if (in_log(s.system, s.prn) && offered(s)) offers.push_back(broadcast_item(s, false));
    for (const yuma::AlmanacRecord& r : gps_almanac) {
        if (!in_log('G', r.prn)) continue;
        SourceItem item = gps_almanac_item(r);
        if (item.kind == SourceItem::Kind::problem) {
            refused[offers.size()] = std::move(item);
            item = SourceItem::of(SourceItem::Kind::candidate);
            item.candidate.values.prn = r.prn;
            item.candidate.values.week = r.week;
            item.candidate.values.time_of_applicability = r.time_of_applicability;
        }
        offers.push_back(std::move(item));
    }
    for (const SatelliteSet& s : glonass_almanac_sets)
        if (in_log(s.system, s.prn) && s.written()) offers.push_back(broadcast_item(s, true));
    for (const SatelliteSet& s : keplerian_almanac_sets)
        if (s.written()) offers.push_back(broadcast_item(s, true));

    auto widened = [full_week](std::int64_t week) { return time_scale::resolve_week_near(week, full_week); };
    std::vector<SatelliteOffers> satellites = gather_offers(candidates, widened);
    std::vector<const SatelliteOffers*> chosen;
    for (const SatelliteOffers& satellite : satellites)
        if (satellite.chosen) chosen.push_back(&satellite);
    // Written system by system as gathered, GPS by PRN and GLONASS by slot;
    // the other systems' ephemeris sets come before their almanac sets.
    auto group = [](const SatelliteOffers* s) {
        bool almanac_after = s->system != 'G' && s->system != 'R' &&
                             s->offers[*s->chosen].offer.kind == SetSource::almanac;
        return std::pair{gnss::system_order(s->system), almanac_after};
    };
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](const SatelliteOffers* a, const SatelliteOffers* b) { return group(a) < group(b); });

    SourceSets out;
    LogSummary summary;
    for (const SatelliteSet& s : ephemeris_sets)
        if (summary.ephemeris_systems.find(s.system) == std::string::npos) summary.ephemeris_systems += s.system;
    // The item of the almanac set written in place of a satellite's
    // ephemerides, by satellite.
    std::map<std::pair<char, int>, std::size_t> almanac_instead;
    for (const SatelliteOffers* s : chosen) {
        const Offer& o = s->offers[*s->chosen];
        auto problem = refused.find(static_cast<std::size_t>(o.item - offers.data()));
        out.items.push_back(problem != refused.end() ? problem->second : *o.item);
        if (o.offer.kind == SetSource::almanac && set_of(ephemeris_sets, s->system, s->prn))
            almanac_instead[{s->system, s->prn}] = out.items.size() - 1;
    }

    // The satellites without a set of their ephemerides (or of their
    // almanac orbit), in the order the sets are written.
    auto leave_out = [&](const SatelliteSet& s, bool almanac_heard, bool almanac_orbit) {
        LogLeftOut entry{{s.name, s.outcome.why, s.system, s.prn, almanac_orbit}, std::nullopt, almanac_heard};
        if (auto instead = almanac_instead.find({s.system, s.prn}); instead != almanac_instead.end())
            entry.almanac_item = instead->second;
        summary.left_out.push_back(std::move(entry));
    };
    for (int prn = 1; prn <= 32; ++prn) {
        const SatelliteSet* e = set_of(ephemeris_sets, 'G', prn);
        bool record = std::any_of(gps_almanac.begin(), gps_almanac.end(), [prn](const auto& r) { return r.prn == prn; });
        if (e && !e->written()) leave_out(*e, record, false);
    }
    for (int slot = 1; slot <= 24; ++slot) {
        const SatelliteSet* e = set_of(ephemeris_sets, 'R', slot);
        const SatelliteSet* a = set_of(glonass_almanac_sets, 'R', slot);
        bool any_written = (e && e->written()) || (a && a->written());
        if (a && !any_written) leave_out(*a, true, true);
        if (e && !e->written()) leave_out(*e, a != nullptr, false);
    }
    for (const gnss::System& system : gnss::systems) {
        if (system.letter == 'G' || system.letter == 'R') continue;
        for (const SatelliteSet& s : ephemeris_sets)
            if (s.system == system.letter && !s.fitted()) leave_out(s, false, false);
        for (const SatelliteSet& s : keplerian_almanac_sets)
            if (s.system == system.letter && !s.written()) leave_out(s, true, true);
    }
    out.summary = std::move(summary);
    return out;
}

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

    result.sets = log_items(sets, almanac, glonass_almanac_sets, keplerian_almanac_sets, full_week);
    SourceSets& out = result.sets;
    out.almanac_week = full_week;
    out.ut1_records = ut1_records;
    LogSummary& summary = std::get<LogSummary>(out.summary);
    summary.mixed_issues = collector.mixed_issues();
    return result;
}

} // namespace convert
