// A GLONASS almanac as the fit of broadcast ephemerides takes it: the
// almanac orbit's Earth-fixed states, sampled every half hour, each held as
// a GLONASS broadcast state vector for the quarter hour on either side. So
// a satellite heard only in the almanac gets its set fitted to the
// almanac's own orbit by the same fit as the broadcast ephemerides.
#pragma once

#include "gnss/glonass_records.h"
#include "orbit/broadcast_track.h"

#include <vector>

namespace convert {

inline constexpr double glonass_almanac_sample_step_s = 1800.0;

// States from from_gps_seconds to to_gps_seconds (GPS seconds since
// 1980-01-06), GPS - UTC as given; none when the almanac carries no date.
std::vector<orbit::BroadcastEphemeris> glonass_almanac_samples(const gnss::GlonassAlmanac& almanac,
                                                               double from_gps_seconds, double to_gps_seconds,
                                                               double gps_minus_utc_s);

} // namespace convert
