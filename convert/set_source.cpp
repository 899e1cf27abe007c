#include "convert/set_source.h"

#include <array>

namespace convert {

SetSource set_source(bool ephemeris_set_written, bool almanac_record_heard) {
    std::array<SourceOffer, 2> offers{{{ephemeris_set_written ? SetSource::ephemeris : SetSource::none, 0},
                                       {almanac_record_heard ? SetSource::almanac : SetSource::none, 0}}};
    auto best = best_offer(offers);
    return best ? offers[*best].kind : SetSource::none;
}

std::optional<std::size_t> best_offer(std::span<const SourceOffer> offers) {
    std::optional<std::size_t> best;
    auto rank = [](SetSource kind) { return kind == SetSource::ephemeris ? 2 : kind == SetSource::almanac ? 1 : 0; };
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const SourceOffer& o = offers[i];
        if (rank(o.kind) == 0) continue;
        if (!best || rank(o.kind) > rank(offers[*best].kind) ||
            (rank(o.kind) == rank(offers[*best].kind) && o.newest_gps_seconds > offers[*best].newest_gps_seconds))
            best = i;
    }
    return best;
}

} // namespace convert
