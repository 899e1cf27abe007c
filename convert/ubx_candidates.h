// A u-blox log read: its bytes through the collector, the GPS week that
// dates its records, and its almanacs taken as the fit of broadcast
// ephemerides takes them (GLONASS almanacs sampled into state vectors).
#pragma once

#include "convert/rinex_sets.h"
#include "gnss/navigation_data.h"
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

// Every GLONASS almanac sampled over the day up to `to_gps_seconds`, as
// broadcast ephemerides.
gnss::NavigationData glonass_almanac_ephemerides(const std::vector<gnss::GlonassAlmanac>& almanacs,
                                                 double to_gps_seconds, int gps_minus_utc);

// The Galileo, BeiDou and QZSS almanacs of satellites without a set from
// their ephemerides, as the fit of broadcast ephemerides takes them.
gnss::NavigationData keplerian_almanac_ephemerides(const std::vector<gnss::KeplerianEphemeris>& almanacs,
                                                   const std::vector<SatelliteSet>& ephemeris_sets);

// The oldest and newest week of the GPS ephemerides (the week given when
// there are none).
std::pair<int, int> gps_ephemeris_weeks(const gnss::NavigationData& broadcast, int week);

} // namespace convert
