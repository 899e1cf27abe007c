// A u-blox log's candidates: its broadcast ephemerides as the fit of
// broadcast ephemerides takes them, its GLONASS almanacs sampled into the
// same form, and the GPS week that dates them.
#pragma once

#include "convert/rinex_sets.h"
#include "rinex/navigation_file.h"
#include "ubx/navigation_collector.h"
#include "text/line_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace convert {

// The log's raw bytes, from the opened file (plain or decompressed), through
// the collector; false when a read failed.
bool collect_log(text::LineReader& log, ubx::NavigationCollector& collector);

// "GPS", "QZSS", "Galileo", "BeiDou", "GLONASS".
std::string ubx_system_name(char system);

// The log's GPS week: the one given, else the navigation solution's, else
// the broadcast week widened by the clock's era; with where it came from.
struct LogWeek {
    std::optional<std::int64_t> week;
    const char* from = "";
};
LogWeek log_week(const ubx::NavigationCollector& collector, std::optional<std::int64_t> given, int clock_year);

// The log's ephemerides, each with its clock epoch on the GPS scale: the
// Keplerian ones widened near the GPS week, GLONASS ones dated with GPS - UTC
// as given.
rinex::NavigationFile broadcast_ephemerides(const ubx::NavigationCollector& collector, int week, int gps_minus_utc);

// Every GLONASS almanac (dated near the GPS week) sampled over the day up to
// the log's newest time, as broadcast ephemerides.
rinex::NavigationFile glonass_almanac_ephemerides(const ubx::NavigationCollector& collector, int week,
                                                  int gps_minus_utc);

// The Galileo, BeiDou and QZSS almanacs (dated near the GPS week) of
// satellites without a set from their ephemerides, as the fit of broadcast
// ephemerides takes them.
rinex::NavigationFile keplerian_almanac_ephemerides(const ubx::NavigationCollector& collector, int week,
                                                    const std::vector<SatelliteSet>& ephemeris_sets);

// The oldest and newest week of the GPS ephemerides (the week given when
// there are none).
std::pair<int, int> gps_ephemeris_weeks(const rinex::NavigationFile& broadcast, int week);

} // namespace convert
