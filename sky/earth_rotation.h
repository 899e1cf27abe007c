// The Earth's turn at a UTC instant, the one angle that takes TEME to the
// Earth-fixed frame for everything in sky/. UT1 is taken as UTC (within
// 0.9 s, that is 0.004 degree of the Earth's turn); a source of UT1 - UTC
// plugs in here and nowhere else.
#pragma once

namespace sky {

// Seconds since 1970-01-01 00:00:00 UTC, leap seconds not counted (POSIX).
using UtcSeconds = double;

inline constexpr double julian_date_of_unix_epoch = 2440587.5;

inline double julian_date_of(UtcSeconds t) { return julian_date_of_unix_epoch + t / 86400.0; }

// Greenwich mean sidereal angle, radians, of the UTC instant.
double sidereal_angle_rad(UtcSeconds t);

} // namespace sky
