#include "orbit/accuracy.h"

#include <algorithm>
#include <cmath>

namespace orbit {

Accuracy measure_accuracy(const tle::ElementSet& elements, const AlmanacTrack& track) {
    Accuracy accuracy;
    Sgp4 propagator(elements);
    for (std::size_t i = 0; i < track.points.size(); ++i) {
        const TrackPoint& point = track.points[i];
        Sgp4Result result = propagator.at(point.minutes_since_epoch);
        if (result.error != Sgp4Error::none) {
            accuracy.error = result.error;
            return accuracy;
        }
        const auto& p = result.teme.position_km;
        double distance = std::hypot(p[0] - point.teme_km[0], p[1] - point.teme_km[1], p[2] - point.teme_km[2]);
        if (i == track.toa_index) accuracy.distance_at_toa_km = distance;
        accuracy.worst_km = std::max(accuracy.worst_km, distance);
        accuracy.sum_of_squares_km2 += distance * distance;
    }
    accuracy.points = track.points.size();
    if (accuracy.points > 0) accuracy.rms_km = std::sqrt(accuracy.sum_of_squares_km2 / accuracy.points);
    return accuracy;
}

} // namespace orbit
