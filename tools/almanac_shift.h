// Moving an almanac to another GPS week, so that the simulated receiver can
// serve an almanac of the current week: the satellites fly the same
// Earth-fixed orbits at the same times of week, and only the week and the
// time of applicability change.
#pragma once

#include "yuma/almanac_record.h"

#include <cstdint>
#include <vector>

namespace oncore {

struct GpsWeekTime {
    std::int64_t week = 0;       // full GPS week, counted from 1980-01-06
    double seconds_of_week = 0;  // 0..604800
};

// GPS week and time of week of a Unix time (UTC) with GPS-UTC in whole
// seconds.
GpsWeekTime gps_week_time(std::int64_t unix_seconds, int gps_minus_utc);

// Each record given the week (taken modulo 1024, as YUMA files carry it)
// and the time of applicability `toa_seconds`: its mean anomaly and right
// ascension move on by the change of its toa (at its mean motion and its
// rate of right ascension), so that the almanac model gives the same
// Earth-fixed position at every time of week as before.
std::vector<yuma::AlmanacRecord> moved_almanac(const std::vector<yuma::AlmanacRecord>& records,
                                               std::int64_t full_week, double toa_seconds);

// The toa the receiver would carry at this time of week: the time of week
// rounded down to the almanac's 4096-second unit (0..147 units).
double toa_for(double seconds_of_week);

} // namespace oncore
