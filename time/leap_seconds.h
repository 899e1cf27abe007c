// GPS time minus UTC: the leap seconds inserted since the GPS epoch
// (1980-01-06), from the system's leap-second list or a built-in table.
#pragma once

#include "time/time_scales.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace time_scale {

// From `effective` (00:00:00 UTC of the insertion date, in instants since
// 1970) on, GPS time runs ahead of UTC by `gps_minus_utc` seconds.
struct LeapSecond {
    Instant effective = 0;
    int gps_minus_utc = 0;
};

using LeapSecondTable = std::vector<LeapSecond>;

// Debian's tzdata keeps the list current.
inline constexpr const char* leap_seconds_list_path = "/usr/share/zoneinfo/leap-seconds.list";

// The 18 leap seconds from 1981-07-01 to 2017-01-01 (IERS Bulletin C).
const LeapSecondTable& built_in_leap_seconds();

// The table of a leap-second list in the NTP/IERS form: lines of
// "<NTP seconds> <TAI-UTC>" in rising order, '#' starting a comment. Empty
// when the text is not of that form. The list's expiry is not looked at:
// its last entry stays in force.
std::optional<LeapSecondTable> parse_leap_seconds_list(std::string_view text);

// The list at `path` when it can be read and is of that form, else the
// built-in table.
LeapSecondTable load_leap_seconds(const std::string& path = leap_seconds_list_path);

// GPS-UTC in seconds at an instant read on the GPS time scale: the count of
// leap seconds in force, each from 00:00:00 UTC of its date, which is its
// effective instant plus its new GPS-UTC on the GPS scale; 0 before
// 1981-07-01.
int gps_minus_utc_at(const LeapSecondTable& table, Instant gps_instant);

// GPS-UTC in seconds at an instant read on the UTC scale (whole seconds
// since 1970-01-01 00:00:00 UTC, as a calendar counts them): the leap
// seconds in force from 00:00:00 UTC of their dates.
int gps_minus_utc_at_utc(const LeapSecondTable& table, Instant utc_instant);

} // namespace time_scale
