// A u-blox log's broadcast data of one GPS week as the one navigation value
// every reader hands on: its ephemerides as orbits (the Keplerian ones, then
// the GLONASS state vectors), its almanacs of every system and the UT1-UTC
// of the GLONASS-M strings, each ephemeris with the byte and time the log
// held it at. Nothing is checked here: convert/navigation_checks.h judges
// the log's records as it judges a file's.
#pragma once

#include "gnss/navigation_data.h"
#include "ubx/navigation_collector.h"

#include <vector>

namespace ubx {

// The GPS week `week` dates the broadcast weeks; GPS - UTC (s) puts the
// GLONASS records, dated in UTC, on the GPS scale.
gnss::NavigationData navigation_data(const NavigationCollector& collector, int week, int gps_minus_utc_s);

// UT1-UTC of the GLONASS-M strings heard (B1 and B2 of each day NA), each
// from 00:00 Moscow time of its day.
std::vector<time_scale::Ut1Record> glonass_ut1_records(const NavigationCollector& collector, int gps_minus_utc_s);

} // namespace ubx
