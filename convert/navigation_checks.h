// The checks a source's navigation data passes before any set is fitted to
// it, the same whatever read it (a RINEX file, a u-blox log): a GLONASS
// record with a value no satellite sends (slot, channel, a position inside
// the Earth or beyond the orbits, the lunisolar acceleration) or dated on a
// day apart from the source's other records is set aside; then each
// ephemeris's own values and its agreement with the same satellite's
// others (convert/ephemeris_check.h). A record is named where the source
// held it: its line, or its byte and the log's time.
#pragma once

#include "convert/ephemeris_check.h"
#include "gnss/glonass_records.h"
#include "gnss/navigation_data.h"

#include <optional>
#include <string>
#include <vector>

namespace convert {

// Slots: 1..24 in the constellation, spares above; RINEX numbers up to 32.
inline constexpr int glonass_highest_slot = 32;
// Frequency channels k = -7..+13 (GLONASS ICD, edition 5.1, section 3.3.1.1).
inline constexpr int glonass_lowest_channel = -7;
inline constexpr int glonass_highest_channel = 13;
// A state vector lies between the Earth's surface (PZ-90 equatorial radius,
// GLONASS ICD, table 3.2) and 30 000 km from its centre (the orbit's radius
// is 25 500 km).
inline constexpr double glonass_lowest_radius_km = 6378.136;
inline constexpr double glonass_highest_radius_km = 30000.0;
// A satellite that stays with the Earth moves below the escape speed at the
// orbit's radius (5.6 km/s at 25 500 km, from GM = 398 600.44 km^3/s^2 of
// PZ-90), and the Earth-fixed frame adds at most its turn at 30 000 km
// (2.2 km/s): 8 km/s bounds the speed of any state vector.
inline constexpr double glonass_highest_speed_km_per_s = 8.0;
// The lunisolar acceleration is of the order of 1e-8 km/s^2.
inline constexpr double glonass_highest_acceleration_km_per_s2 = 1e-5;

// Why the slot, channel, position, velocity or acceleration cannot be a
// GLONASS satellite's, or nothing.
std::optional<std::string> glonass_value_problem(const gnss::GlonassEphemeris& ephemeris);

// The days a file's records belong to, in UTC seconds since 1980-01-06
// 00:00:00, whole days [from, to). A daily file also carries records of the
// evening before and a merged file several days: the file's days are the
// run of consecutive dates that hold records and takes in the median epoch.
// A record on a date apart from that run is none of the file's. A log
// whose receiver told the time has its days around that instant instead of
// the median: one ephemeris alone is then dated against the log too.
struct FileDays {
    double from_seconds = 0;
    double to_seconds = 0;
    bool holds(double seconds) const { return seconds >= from_seconds && seconds < to_seconds; }
};
FileDays file_days(std::vector<double> record_epochs_seconds, std::optional<double> anchor_seconds = std::nullopt);

struct CheckedNavigation {
    // GLONASS records set aside, one line each, values first, then dates:
    // "line 12: GLONASS FDMA record of R05 set aside: ...", "byte 1234
    // (2023-06-28 08:15:12 GPS): GLONASS FDMA ephemeris of R05 set aside: ...".
    std::vector<std::string> set_aside;
    // Ephemerides left out by check_ephemerides.
    std::vector<LeftOutEphemeris> left_out;
};

// Every check made on the data's ephemerides: those that pass stay in it,
// in their order. The source's days are those of data.record_epochs_s
// (around data.receiver_utc_seconds when a log's receiver told the time).
CheckedNavigation check_navigation_data(gnss::NavigationData& data);

} // namespace convert
