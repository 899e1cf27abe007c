#include "orbit/almanac_track.h"

#include "orbit/frames.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orbit {

double epoch_utc_seconds_since_gps_epoch(const tle::ElementSet& elements) {
    using namespace std::chrono;
    sys_days january_1 = year{elements.epoch_year} / January / 1;
    sys_days gps_epoch = year{1980} / January / 6;
    double days = static_cast<double>((january_1 - gps_epoch).count());
    return (days + elements.epoch_day - 1) * 86400.0;
}

TrackPoint track_point(const std::array<double, 3>& ecef_m, double gps_seconds, double gps_utc_offset_s,
                       double epoch_utc_seconds, double ut1_utc_s) {
    double utc_seconds = gps_seconds - gps_utc_offset_s;
    auto teme_m = teme_from_ecef(ecef_m, gmst_rad(julian_date_of_gps_epoch + (utc_seconds + ut1_utc_s) / 86400.0));
    return {(utc_seconds - epoch_utc_seconds) / 60.0, {teme_m[0] / 1000, teme_m[1] / 1000, teme_m[2] / 1000}};
}

AlmanacTrack almanac_track(const AlmanacElements& almanac, double gps_utc_offset_s, double ut1_utc_s,
                           const tle::ElementSet& epoch_of,
                           double half_span_minutes, double step_minutes, double after_minutes) {
    AlmanacTrack track;
    double toa = time_of_applicability_gps_seconds(almanac);
    double epoch_utc = epoch_utc_seconds_since_gps_epoch(epoch_of);
    long steps = std::lround(std::floor(half_span_minutes / step_minutes));
    long steps_after = std::max(steps, std::lround(std::floor(after_minutes / step_minutes)));
    track.points.reserve(steps + steps_after + 1);
    track.toa_index = steps;
    KeplerianOrbit orbit = keplerian_orbit(almanac);
    for (long k = -steps; k <= steps_after; ++k) {
        double gps_seconds = toa + k * step_minutes * 60.0;
        track.points.push_back(track_point(position_ecef_m(orbit, gps_seconds), gps_seconds, gps_utc_offset_s, epoch_utc,
                                                  ut1_utc_s));
    }
    return track;
}

} // namespace orbit
