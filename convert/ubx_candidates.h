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

// The full week of a 10-bit broadcast week in the latest 1024-week era that
// does not put it after the clock's full week: a log is read after it was
// recorded.
std::int64_t week_not_after(std::int64_t week_10bit, std::int64_t clock_full_week);

// The log's GPS week: the one given, else the navigation solution's (one
// that agrees with the broadcast week), else the raw measurements', else
// the broadcast week in the latest era up to the clock; with where it came
// from.
struct LogWeek {
    std::optional<std::int64_t> week;
    const char* from = "";
};
LogWeek log_week(const ubx::NavigationCollector& collector, std::optional<std::int64_t> given,
                 std::int64_t clock_full_week);

// The log's ephemerides, each with its clock epoch on the GPS scale: the
// Keplerian ones widened near the GPS week, GLONASS ones dated with GPS - UTC
// as given. A GLONASS ephemeris is held to what a RINEX file's record is
// held to as it is read: one with a value no satellite sends
// (rinex::glonass_value_problem) or dated on a day apart from the log's
// other ephemerides (rinex::file_days) is set aside, with a line in
// set_aside naming where the log held it.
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
