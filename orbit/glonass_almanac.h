// The orbit of a GLONASS almanac (strings 6 to 15 of the navigation frame,
// or an AssistNow MGA-GLO-ALM message): the almanac algorithm of the
// GLONASS ICD (edition 5.1, appendix A.3.1.3). From the slot's first
// ascending node of day N^A it carries the mean orbit by its draconic
// period, drifts node and perigee by J2, adds the J2 periodic terms
// between that node and the instant, and solves Kepler's equation; the
// result is the Earth-fixed PZ-90 state.
//
// Use: the almanac's node instant is
//     double node_utc = glonass_almanac_node_utc_seconds(almanac);
// (UTC seconds since 1980-01-06 00:00:00 UTC; the almanac dates it in
// UTC(SU) = UTC + 3 h), and the position at a UTC instant is
//     auto p = glonass_almanac_position_ecef_m(almanac, utc_seconds);
// A GPS time t becomes UTC as t - (GPS-UTC) (time/leap_seconds.h).
#pragma once

#include "gnss/glonass_records.h"
#include "orbit/glonass_orbit.h"

#include <array>

namespace orbit {

// The mean draconic period and inclination the almanac's corrections are
// given from (GLONASS ICD, edition 5.1, appendix A.3.1.3: T_cp and i_cp).
inline constexpr double glonass_mean_draconic_period_s = 43200.0;
inline constexpr double glonass_mean_inclination_deg = 63.0;

// UTC seconds since 1980-01-06 00:00:00 UTC of the almanac's first
// ascending node: t_lambda of day N^A of four-year interval N4; NaN when
// the almanac carries no date (day or interval 0).
double glonass_almanac_node_utc_seconds(const gnss::GlonassAlmanac& almanac);

// The Earth-fixed state (km, km/s) seconds_since_node after the node
// instant (negative: before it).
GlonassState glonass_almanac_state(const gnss::GlonassAlmanac& almanac, double seconds_since_node);

// Earth-fixed position in metres at a UTC instant (seconds since
// 1980-01-06 00:00:00 UTC).
std::array<double, 3> glonass_almanac_position_ecef_m(const gnss::GlonassAlmanac& almanac, double utc_seconds);

} // namespace orbit
