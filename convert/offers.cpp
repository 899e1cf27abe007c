#include "convert/offers.h"

#include "gnss/system.h"
#include "time/gnss_weeks.h"

#include <map>
#include <string_view>

namespace convert {
namespace {


// QZSS satellites broadcast almanacs in the GPS form under PRN 193..202.
bool is_qzss_prn(int prn) { return prn >= 193 && prn <= 202; }

} // namespace

std::optional<ItemOffer> offer_of(const SourceItem& item, const std::function<std::int64_t(std::int64_t)>& full_week) {
    if (item.kind == SourceItem::Kind::broadcast) {
        const SatelliteSet& s = item.broadcast;
        return ItemOffer{s.system, s.prn,
                         {item.tally.from_almanac ? SetSource::almanac : SetSource::ephemeris,
                          s.newest_reference_gps_seconds}};
    }
    if (item.kind == SourceItem::Kind::candidate) {
        const RecordValues& r = item.candidate.values;
        double toa = static_cast<double>(full_week(r.week)) * time_scale::seconds_per_gps_week + r.time_of_applicability;
        return ItemOffer{is_qzss_prn(r.prn) ? 'J' : 'G', r.prn, {SetSource::almanac, toa}};
    }
    return std::nullopt;
}

std::vector<SatelliteOffers> gather_offers(const std::vector<SourceSets>& sources,
                                           const std::function<std::int64_t(std::int64_t)>& full_week) {
    std::map<std::pair<std::size_t, int>, std::vector<Offer>> offers;
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (const SourceItem& item : sources[i].items)
            if (auto o = offer_of(item, full_week)) offers[{gnss::system_order(o->system), o->prn}].push_back({i, o->offer, &item});

    std::vector<SatelliteOffers> satellites;
    for (auto& [key, satellite_offers] : offers) {
        SatelliteOffers s;
        s.system = gnss::systems[key.first].letter;
        s.prn = key.second;
        std::vector<SourceOffer> choice;
        for (const Offer& o : satellite_offers) choice.push_back(o.offer);
        s.chosen = best_offer(choice);
        s.offers = std::move(satellite_offers);
        satellites.push_back(std::move(s));
    }
    return satellites;
}

} // namespace convert
