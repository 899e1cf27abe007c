// Several sources in one run (--with): what each source offers a satellite,
// and the offer set_source's best_offer chooses. A source of any form offers
// the items it would write alone: sets fitted to its ephemerides (broadcast
// or precise), sets of its almanac orbits, its almanac records.
#pragma once

#include "convert/set_source.h"
#include "convert/source_sets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace convert {

struct Offer {
    std::size_t source = 0;  // its place among the run's sources
    SourceOffer offer;
    const SourceItem* item = nullptr;
};

struct SatelliteOffers {
    char system = 'G';
    int prn = 0;
    std::vector<Offer> offers;
    std::optional<std::size_t> chosen;  // the offer that gives its set
};

// What an item offers, and the satellite it offers for: a set of fitted
// ephemerides, an almanac orbit's set or an almanac record (its 10-bit week
// widened by `full_week`). Nothing for an item that is no set.
struct ItemOffer {
    char system = 'G';
    int prn = 0;
    SourceOffer offer;
};
std::optional<ItemOffer> offer_of(const SourceItem& item, const std::function<std::int64_t(std::int64_t)>& full_week);

// Per satellite, in the order the sets are written: the systems as a RINEX
// run writes them, then by PRN (QZSS as element sets number it, from 193).
std::vector<SatelliteOffers> gather_offers(const std::vector<SourceSets>& sources,
                                           const std::function<std::int64_t(std::int64_t)>& full_week);

} // namespace convert
