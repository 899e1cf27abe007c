/*
 * Keeps one set per satellite name in a map, and replaces decides whether an offered set takes the
 * held one's place. ordered lists the sets by system and keeps the map's name order within each
 * system.
 */
#include "gnss-station/sets.h"

#include "gnss/system.h"

#include <algorithm>

namespace gnss_station {

bool replaces(const station::PublishedSet& candidate, const station::PublishedSet& held) {
    // When exactly one of them is from an almanac, the other one wins, whatever its time.
    if (from_almanac(candidate) != from_almanac(held)) return !from_almanac(candidate);
    // "2024-12-10T12:00:00" sorts as its time.
    return candidate.data_time_utc >= held.data_time_utc;
}

bool SetTable::offer(const std::vector<station::PublishedSet>& sets) {
    bool any = false;
    for (const station::PublishedSet& set : sets) {
        auto [at, inserted] = held_.try_emplace(set.set.name, set);
        if (!inserted) {
            if (!replaces(set, at->second)) continue;
            at->second = set;
        }
        any = true;
    }
    return any;
}

std::vector<station::PublishedSet> SetTable::ordered() const {
    std::vector<station::PublishedSet> sets;
    sets.reserve(held_.size());
    for (const auto& [name, set] : held_) sets.push_back(set);
    std::stable_sort(sets.begin(), sets.end(), [](const station::PublishedSet& a, const station::PublishedSet& b) {
        return gnss::system_order(a.system) < gnss::system_order(b.system);
    });
    return sets;
}

} // namespace gnss_station
