// The almanac's own orbit sampled for an element set: TEME positions at
// times counted in minutes from the set's epoch.
#pragma once

#include "orbit/almanac_orbit.h"
#include "tle/element_set.h"
#include "tle/read.h"

#include <array>
#include <cstddef>
#include <vector>

namespace orbit {

struct TrackPoint {
    double minutes_since_epoch = 0;
    std::array<double, 3> teme_km{};
    double weight = 1;  // of its residuals in the fit's sum of squares
};

// A run of samples an integrated orbit would have given, left out because
// its fit lay rms_m from the positions it was fitted to.
struct RefusedRun {
    double from_gps_seconds = 0, to_gps_seconds = 0;
    double rms_m = 0;
};

struct AlmanacTrack {
    std::vector<TrackPoint> points;
    std::size_t toa_index = 0;  // the point at the time of applicability
    std::vector<RefusedRun> integrated_runs_refused;
};

// UTC seconds since 1980-01-06 00:00:00 of the element set's epoch, counting
// days of 86400 seconds.
double epoch_utc_seconds_since_gps_epoch(const tle::ElementSet& elements);

// One sample of an Earth-fixed orbit at a GPS time: placed at its UTC
// instant (GPS time less gps_utc_offset_s), turned into TEME by the mean
// sidereal angle of its UT1 instant (UTC plus ut1_utc_s), and timed from the
// epoch (UTC seconds since 1980-01-06 00:00:00). SGP4's clients turn TEME
// Earth-fixed by UT1, so a set fitted to these points lies where they
// expect it.
TrackPoint track_point(const std::array<double, 3>& ecef_m, double gps_seconds, double gps_utc_offset_s,
                       double epoch_utc_seconds, double ut1_utc_s);

// Samples every step_minutes over the time of applicability less
// half_span_minutes to it plus half_span_minutes or after_minutes when
// longer, on the GPS scale; each is placed at its UTC instant
// (GPS time less gps_utc_offset_s), turned into TEME by the sidereal angle of
// its UT1 instant (UTC plus ut1_utc_s), and timed from the epoch of `epoch_of`.
AlmanacTrack almanac_track(const AlmanacElements& almanac, double gps_utc_offset_s, double ut1_utc_s,
                           const tle::ElementSet& epoch_of,
                           double half_span_minutes = 3 * 1440, double step_minutes = 20,
                           double after_minutes = 0);

} // namespace orbit
