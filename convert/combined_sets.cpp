// Several sources in one run (--with): each satellite's set from the offer
// set_source's best_offer chooses.
#include "convert/source_sets.h"

#include "convert/offers.h"
#include "time/gnss_weeks.h"
#include "time/time_scales.h"

#include <algorithm>
#include <cmath>

namespace convert {
namespace {

// Sources more than this apart in time describe the orbits of different
// days: a set from one of them is fitted to what the others no longer say.
constexpr double farthest_apart_s = 3 * 86400.0;

// Each source's newest time on the GPS scale: its newest ephemeris's
// reference time, or its newest almanac's time of applicability.
template <typename FullWeek>
std::string sources_apart(const std::vector<OfferSource>& sources, const std::vector<std::string>& paths,
                          const FullWeek& full_week) {
    std::vector<std::optional<double>> newest(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        for (const SatelliteSet& s : sources[i].ephemeris_sets)
            newest[i] = std::max(newest[i].value_or(s.newest_reference_gps_seconds), s.newest_reference_gps_seconds);
        for (const AlmanacCandidate& c : sources[i].almanac) {
            double t = static_cast<double>(full_week(c.values.week)) * time_scale::seconds_per_gps_week +
                       c.values.time_of_applicability;
            newest[i] = std::max(newest[i].value_or(t), t);
        }
    }
    std::optional<double> earliest, latest;
    for (const auto& t : newest) {
        if (!t) continue;
        earliest = std::min(earliest.value_or(*t), *t);
        latest = std::max(latest.value_or(*t), *t);
    }
    if (!earliest || *latest - *earliest <= farthest_apart_s) return "";
    std::string text;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!newest[i]) continue;
        text += (text.empty() ? "" : ", ") + paths[i] + " (" +
                time_scale::date_time_text(time_scale::gps_epoch_instant + std::llround(*newest[i])) + " GPS)";
    }
    return text;
}

} // namespace

SourceSets combined_sets(const std::vector<OfferSource>& sources, const std::vector<std::string>& paths,
                         std::optional<std::int64_t> given_week, int clock_year) {
    SourceSets result;
    std::vector<std::vector<SatelliteSet>> ephemeris_sets;
    std::vector<std::vector<AlmanacCandidate>> almanac_records;
    std::optional<double> newest_gps_ephemeris;
    for (const OfferSource& source : sources) {
        ephemeris_sets.push_back(source.ephemeris_sets);
        almanac_records.push_back(source.almanac);
        for (const SatelliteSet& s : source.ephemeris_sets)
            if (s.system == 'G' && s.written())
                newest_gps_ephemeris = std::max(newest_gps_ephemeris.value_or(0), s.newest_reference_gps_seconds);
    }
    // The almanacs' 10-bit weeks take their era from the week given, else
    // from the GPS ephemerides read, else from the clock.
    std::optional<std::int64_t> era = given_week;
    if (!era && newest_gps_ephemeris) {
        era = static_cast<std::int64_t>(std::floor(*newest_gps_ephemeris / time_scale::seconds_per_gps_week));
        result.almanac_week = era;
        result.almanac_week_from = "the newest GPS ephemeris";
    }
    auto full_week = [era, clock_year](std::int64_t week) {
        return era ? time_scale::resolve_week_near(week, *era) : time_scale::resolve_week(week, clock_year);
    };

    CombinedSummary summary;
    summary.paths = paths;
    summary.apart = sources_apart(sources, paths, full_week);
    for (const SatelliteOffers& satellite : gather_offers(ephemeris_sets, almanac_records, full_week)) {
        const Offer* chosen = satellite.chosen ? &satellite.offers[*satellite.chosen] : nullptr;
        if (chosen) {
            SourceItem item = SourceItem::of(chosen->ephemeris_set ? SourceItem::Kind::broadcast : SourceItem::Kind::candidate);
            if (chosen->ephemeris_set) item.broadcast = *chosen->ephemeris_set;
            else item.candidate = *chosen->almanac_record;
            item.tally.system = satellite.system;
            item.tally.from_almanac = !chosen->ephemeris_set;
            item.tally.source = chosen->source;
            result.items.push_back(std::move(item));
        }
        for (const Offer& o : satellite.offers) {
            if (!o.ephemeris_set || o.ephemeris_set->fitted()) continue;
            summary.left_out.push_back({{o.ephemeris_set->name, o.ephemeris_set->outcome.why}, o.source,
                                        chosen && !chosen->ephemeris_set});
        }
    }
    result.summary = std::move(summary);
    return result;
}

} // namespace convert
