// Where a satellite's set comes from when a run has more than one source for
// it: its broadcast ephemerides when they gave a set, else its almanac; among
// sources of one kind, the newest.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace convert {

enum class SetSource { ephemeris, almanac, none };

// The ephemeris set wins when one was written; the almanac record is the
// fallback (a satellite heard only in the almanac, or whose ephemerides
// gave no set).
SetSource set_source(bool ephemeris_set_written, bool almanac_record_heard);

// What one source offers for a satellite: a set of that kind resting on
// data as new as newest_gps_seconds (the newest ephemeris' reference time,
// the almanac's time of applicability).
struct SourceOffer {
    SetSource kind = SetSource::none;
    double newest_gps_seconds = 0;
};

// The offer that wins: ephemerides over an almanac whatever their age, then
// the newer; the first of equals. Nothing when no offer holds a set.
std::optional<std::size_t> best_offer(std::span<const SourceOffer> offers);

} // namespace convert
