#include "convert/offers.h"

#include "time/gnss_weeks.h"

#include <map>
#include <string_view>

namespace convert {
namespace {

constexpr std::string_view systems_in_order = "GRECJI";
int system_order(char system) { return static_cast<int>(systems_in_order.find(system)); }

} // namespace

std::vector<SatelliteOffers> gather_offers(const std::vector<std::vector<SatelliteSet>>& ephemeris_sets,
                                           const std::vector<std::vector<AlmanacCandidate>>& almanac_records,
                                           const std::function<std::int64_t(std::int64_t)>& full_week) {
    std::map<std::pair<int, int>, std::vector<Offer>> offers;
    // Source by source, each one's ephemeris sets before its almanac records.
    for (std::size_t i = 0; i < ephemeris_sets.size() || i < almanac_records.size(); ++i) {
        if (i < ephemeris_sets.size())
            for (const SatelliteSet& s : ephemeris_sets[i]) {
                // A set beyond Alpha-5 was fitted: it wins, to be refused as in a RINEX run.
                SetSource kind = s.fitted() ? SetSource::ephemeris : SetSource::none;
                offers[{system_order(s.system), s.prn}].push_back({i, {kind, s.newest_reference_gps_seconds}, &s, nullptr});
            }
        if (i < almanac_records.size())
            for (const AlmanacCandidate& r : almanac_records[i]) {
                int prn = r.values.prn;
                char system = prn >= 193 && prn <= 202 ? 'J' : 'G';
                double toa = static_cast<double>(full_week(r.values.week)) * time_scale::seconds_per_gps_week +
                             r.values.time_of_applicability;
                offers[{system_order(system), prn}].push_back({i, {SetSource::almanac, toa}, nullptr, &r});
            }
    }

    std::vector<SatelliteOffers> satellites;
    for (auto& [key, satellite_offers] : offers) {
        SatelliteOffers s;
        s.system = systems_in_order[static_cast<std::size_t>(key.first)];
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
