// Several sources in one run (--with): each satellite's set from the offer
// set_source's best_offer chooses, whatever the forms of the sources.
#include "convert/source_sets.h"

#include "convert/offers.h"
#include "time/gnss_weeks.h"
#include "time/time_scales.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace convert {
namespace {

// Sources more than this apart in time describe the orbits of different
// days: a set from one of them is fitted to what the others no longer say.
constexpr double farthest_apart_s = 3 * 86400.0;

using FullWeek = std::function<std::int64_t(std::int64_t)>;

// Each source's newest time on the GPS scale (its newest ephemeris's
// reference time or almanac's time of applicability), named when the
// sources lie too far apart.
std::string sources_apart(const std::vector<SourceSets>& sources, const std::vector<std::string>& paths,
                          const FullWeek& full_week) {
    std::vector<std::optional<double>> newest(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (const SourceItem& item : sources[i].items)
            if (auto o = offer_of(item, full_week))
                newest[i] = std::max(newest[i].value_or(o->offer.newest_gps_seconds), o->offer.newest_gps_seconds);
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

// The satellites whose ephemerides gave no set, as the source's summary names them.
std::vector<LeftOutSet> ephemerides_left_out(const SourceSets& source) {
    std::vector<LeftOutSet> left_out;
    if (const auto* rinex = std::get_if<RinexSummary>(&source.summary)) left_out = rinex->left_out;
    if (const auto* log = std::get_if<LogSummary>(&source.summary))
        for (const LogLeftOut& o : log->left_out)
            if (!o.set.almanac_orbit) left_out.push_back(o.set);
    return left_out;
}

} // namespace

SourceSets combined_sets(const std::vector<SourceSets>& sources, const std::vector<std::string>& paths,
                         std::optional<std::int64_t> given_week, int clock_year) {
    SourceSets result;
    std::optional<double> newest_gps_ephemeris;
    const SourceSets* dated_almanacs = nullptr;  // a source that dates its own almanacs (a u-blox log)
    for (const SourceSets& source : sources) {
        for (const SourceItem& item : source.items)
            if (item.kind == SourceItem::Kind::broadcast && !item.tally.from_almanac && item.broadcast.system == 'G' &&
                item.broadcast.written())
                newest_gps_ephemeris =
                    std::max(newest_gps_ephemeris.value_or(0), item.broadcast.newest_reference_gps_seconds);
        if (source.almanac_week && !dated_almanacs) dated_almanacs = &source;
        result.ut1_records.insert(result.ut1_records.end(), source.ut1_records.begin(), source.ut1_records.end());
    }
    // The almanacs' 10-bit weeks take their era from the week given, else
    // from the GPS ephemerides read, else from a source that dates its
    // almanacs, else from the clock.
    std::optional<std::int64_t> era = given_week;
    if (!era && newest_gps_ephemeris) {
        era = static_cast<std::int64_t>(std::floor(*newest_gps_ephemeris / time_scale::seconds_per_gps_week));
        result.almanac_week = era;
        result.almanac_week_from = "the newest GPS ephemeris";
    } else if (!era && dated_almanacs) {
        era = dated_almanacs->almanac_week;
        result.almanac_week = era;
        result.almanac_week_from = dated_almanacs->almanac_week_from;
    }
    FullWeek full_week = [era, clock_year](std::int64_t week) {
        return era ? time_scale::resolve_week_near(week, *era) : time_scale::resolve_week(week, clock_year);
    };

    CombinedSummary summary;
    summary.paths = paths;
    for (const SourceSets& source : sources) {
        const auto* rinex = std::get_if<RinexSummary>(&source.summary);
        summary.precise.push_back(rinex && rinex->fitted_to == "precise orbit");
    }
    summary.apart = sources_apart(sources, paths, full_week);
    std::map<std::pair<char, int>, bool> almanac_chosen;
    for (const SatelliteOffers& satellite : gather_offers(sources, full_week)) {
        if (!satellite.chosen) continue;
        const Offer& chosen = satellite.offers[*satellite.chosen];
        SourceItem item = *chosen.item;
        item.tally.system = satellite.system;
        item.tally.from_almanac = chosen.offer.kind == SetSource::almanac;
        item.tally.source = chosen.source;
        almanac_chosen[{satellite.system, satellite.prn}] = item.tally.from_almanac;
        result.items.push_back(std::move(item));
    }
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (const LeftOutSet& set : ephemerides_left_out(sources[i])) {
            auto chosen = almanac_chosen.find({set.system, set.prn});
            summary.left_out.push_back({set, i, chosen != almanac_chosen.end() && chosen->second});
        }
    result.summary = std::move(summary);
    return result;
}

} // namespace convert
