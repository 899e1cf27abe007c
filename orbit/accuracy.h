// How closely an element set, propagated with SGP4/SDP4, follows the
// almanac's own orbit: the distance at the time of applicability and the
// rms and largest distance over all points of the track.
#pragma once

#include "orbit/almanac_track.h"
#include "orbit/sgp4.h"

namespace orbit {

struct Accuracy {
    Sgp4Error error = Sgp4Error::none;  // the figures are meaningful only without one
    double distance_at_toa_km = 0;
    double rms_km = 0;
    double worst_km = 0;
    double sum_of_squares_km2 = 0;      // for rms over several sets
    std::size_t points = 0;
};

Accuracy measure_accuracy(const tle::ElementSet& elements, const AlmanacTrack& track);

} // namespace orbit
