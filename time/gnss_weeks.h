// The weeks of the GNSS time scales as the navigation readers and the orbits
// count them: seconds of a week, and where BeiDou time stands against GPS
// time.
#pragma once

namespace time_scale {

inline constexpr double seconds_per_gps_week = 604800.0;
// BeiDou time began at 2006-01-01 00:00:00 UTC, when GPS time was 14 s
// ahead of UTC; BDT week 0 is GPS week 1356 (BDS-SIS-ICD, section 5.1.3).
inline constexpr double gps_minus_beidou_time_s = 14.0;
inline constexpr int gps_week_of_beidou_week_zero = 1356;

} // namespace time_scale
