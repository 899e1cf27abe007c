// The converter's time scales: GPS weeks and times of applicability as
// instants, the calendar, the TLE epoch form and the GPS-UTC correction.
//
// Instants are whole seconds since 1970-01-01 00:00:00 on the GPS time scale
// read as a plain Gregorian calendar: days of 86400 seconds, no leap seconds,
// no time zone. They are 64-bit, so the calendar runs on past 2038.
#pragma once

#include <cstdint>
#include <string>

namespace time_scale {

using Instant = std::int64_t;

// GPS time began at 1980-01-06 00:00:00 UTC, a Sunday (IS-GPS-200, section
// 3.3.4): seconds since 1970-01-01 00:00:00 on a calendar of 86400-second days.
inline constexpr Instant gps_epoch_instant = 315964800;
inline constexpr std::int64_t seconds_per_week = 604800;

struct Calendar {
    std::int64_t year;
    int month;    // 1..12
    int day;      // 1..31
    int hour;
    int minute;
    int second;
    int weekday;  // 0 = Sunday .. 6 = Saturday
};

struct TleEpoch {
    std::int64_t epoch_year;  // two-digit year: 80..99 for 1980..1999, 0.. from 2000
    double epoch_day;         // 1.0 is January 1 at 00:00:00
    std::int64_t year = 0;    // the calendar year of epoch_day
};

Instant gps_instant(std::int64_t full_week, std::int64_t toa_seconds);
// The full GPS week a clock's time (seconds since 1970 on its UTC scale, from
// 1980-01-06 on) falls in: its leap seconds, less than a minute, do not move
// a week's era.
std::int64_t full_week_of_clock(std::int64_t clock_seconds);
Calendar calendar_of(Instant instant);
// January 1 of the year at 00:00:00, less one day.
Instant january_zero(std::int64_t year);
TleEpoch tle_epoch_of(Instant instant);
// The epoch day corrected from GPS time to UTC by the offset in seconds.
double utc_epoch_day(double epoch_day, double gps_utc_offset);
// The TLE epoch on the UTC scale of an instant on the GPS scale: its epoch
// day corrected by utc_epoch_day, in the year in which that UTC instant
// falls. A correction that takes the day before January 1 00:00:00 counts
// it in the old year (GPS 2023-01-01 00:00:00 less 18 s is 22365.99979167),
// one that takes it past December 31 in the new year.
TleEpoch utc_tle_epoch_of(Instant gps_instant, double gps_utc_offset);
// "Thu Apr 11 16:38:24 2024\n"
std::string epoch_text(Instant instant);
// "2020-06-25 00:00:00", or with another character between the date and
// the time ("2020-06-25T00:00:00").
std::string date_time_text(Instant instant, char between = ' ');
// Full GPS week of a week as the almanac carries it, by the PC clock year.
std::int64_t resolve_week(std::int64_t week, int clock_year);
// Full GPS week of a week as the almanac carries it, by a full week given
// instead of the clock: the one congruent to it modulo 1024 that lies within
// 512 weeks of the reference (from 512 before it to 511 after it).
std::int64_t resolve_week_near(std::int64_t week, std::int64_t reference_full_week);

} // namespace time_scale
