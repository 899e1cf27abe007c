// Several sources in one run (--with): what each source offers a satellite,
// and the offer set_source's best_offer chooses: its broadcast ephemerides
// when a file holds them and they gave a set, else its almanac record; of
// two of a kind the newer.
#pragma once

#include "convert/almanac_source.h"
#include "convert/rinex_sets.h"
#include "convert/set_source.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace convert {

struct Offer {
    std::size_t source = 0;                                // its place among the run's sources
    SourceOffer offer;
    const SatelliteSet* ephemeris_set = nullptr;  // an ephemeris source's
    const AlmanacCandidate* almanac_record = nullptr;      // an almanac's
};

struct SatelliteOffers {
    char system = 'G';
    int prn = 0;
    std::vector<Offer> offers;
    std::optional<std::size_t> chosen;  // the offer that gives its set
};

// Per satellite, in the order the sets are written: the systems as a RINEX
// run writes them, then by PRN (QZSS as element sets number it, from 193).
// `full_week` widens an almanac's 10-bit week.
std::vector<SatelliteOffers> gather_offers(const std::vector<std::vector<SatelliteSet>>& ephemeris_sets,
                                           const std::vector<std::vector<AlmanacCandidate>>& almanac_records,
                                           const std::function<std::int64_t(std::int64_t)>& full_week);

} // namespace convert
