#include "orbit/broadcast_track.h"

#include "orbit/glonass_orbit.h"

#include <algorithm>
#include <cmath>

namespace orbit {

double reference_gps_seconds(const BroadcastEphemeris& ephemeris) {
    return std::visit([](const auto& o) { return o.reference_gps_seconds; }, ephemeris.orbit);
}

std::array<double, 3> position_ecef_m(const BroadcastEphemeris& ephemeris, double gps_seconds) {
    return std::visit([gps_seconds](const auto& o) { return position_ecef_m(o, gps_seconds); }, ephemeris.orbit);
}

const BroadcastEphemeris* ephemeris_for(const std::vector<BroadcastEphemeris>& ephemerides, double gps_seconds,
                                        double widening_s) {
    const BroadcastEphemeris* best = nullptr;
    double best_distance = 0;
    for (const BroadcastEphemeris& e : ephemerides) {
        double distance = std::fabs(gps_seconds - reference_gps_seconds(e));
        if (distance > e.fit_half_interval_s + widening_s) continue;
        if (!best || distance < best_distance) {
            best = &e;
            best_distance = distance;
        }
    }
    return best;
}

CoveredSpan covered_span(const std::vector<BroadcastEphemeris>& ephemerides) {
    CoveredSpan span;
    bool first = true;
    for (const BroadcastEphemeris& e : ephemerides) {
        double from = reference_gps_seconds(e) - e.fit_half_interval_s;
        double to = reference_gps_seconds(e) + e.fit_half_interval_s;
        span.from_gps_seconds = first ? from : std::min(span.from_gps_seconds, from);
        span.to_gps_seconds = first ? to : std::max(span.to_gps_seconds, to);
        first = false;
    }
    return span;
}

AlmanacTrack broadcast_track(const std::vector<BroadcastEphemeris>& ephemerides, double epoch_gps_seconds,
                             double from_gps_seconds, double to_gps_seconds, double gps_utc_offset_s,
                             const tle::ElementSet& epoch_of, double step_s, Extrapolation extrapolation) {
    AlmanacTrack track;
    double epoch_utc = epoch_utc_seconds_since_gps_epoch(epoch_of);
    long first = static_cast<long>(std::ceil((from_gps_seconds - epoch_gps_seconds) / step_s));
    long last = static_cast<long>(std::floor((to_gps_seconds - epoch_gps_seconds) / step_s));
    for (long k = first; k <= last; ++k) {
        double gps_seconds = epoch_gps_seconds + k * step_s;
        const BroadcastEphemeris* e = ephemeris_for(ephemerides, gps_seconds);
        double weight = 1;
        if (!e && extrapolation.widening_s > 0) {
            e = ephemeris_for(ephemerides, gps_seconds, extrapolation.widening_s);
            weight = extrapolation.weight;
        }
        if (!e) continue;
        if (k == 0) track.toa_index = track.points.size();
        track.points.push_back(
            track_point(position_ecef_m(*e, gps_seconds), gps_seconds, gps_utc_offset_s, epoch_utc));
        track.points.back().weight = weight;
    }
    return track;
}

} // namespace orbit
