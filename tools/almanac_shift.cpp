#include "tools/almanac_shift.h"

#include "gnss/constants.h"
#include "time/time_scales.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oncore {
namespace {

constexpr double seconds_per_week = time_scale::seconds_per_week;
constexpr double toa_unit_seconds = 4096;            // the almanac page's toa scale
constexpr double earth_gravity = gnss::gps_gravity_m3_per_s2;

// The angle in -pi..pi.
double wrapped(double radians) { return std::remainder(radians, 2 * std::numbers::pi); }

} // namespace

GpsWeekTime gps_week_time(std::int64_t unix_seconds, int gps_minus_utc) {
    std::int64_t gps_seconds = unix_seconds - time_scale::gps_epoch_instant + gps_minus_utc;
    auto week_seconds = static_cast<std::int64_t>(seconds_per_week);
    std::int64_t week = gps_seconds / week_seconds;
    std::int64_t rest = gps_seconds % week_seconds;
    if (rest < 0) {
        rest += week_seconds;
        --week;
    }
    return {week, static_cast<double>(rest)};
}

double toa_for(double seconds_of_week) {
    double last_unit = std::floor((seconds_per_week - 1) / toa_unit_seconds);
    double units = std::clamp(std::floor(seconds_of_week / toa_unit_seconds), 0.0, last_unit);
    return units * toa_unit_seconds;
}

std::vector<yuma::AlmanacRecord> moved_almanac(const std::vector<yuma::AlmanacRecord>& records,
                                               std::int64_t full_week, double toa_seconds) {
    std::vector<yuma::AlmanacRecord> moved = records;
    for (yuma::AlmanacRecord& r : moved) {
        double shift = toa_seconds - r.time_of_applicability;
        double a = r.sqrt_a * r.sqrt_a;
        double mean_motion = a > 0 ? std::sqrt(earth_gravity / (a * a * a)) : 0;
        r.mean_anomaly = wrapped(r.mean_anomaly + mean_motion * shift);
        r.right_ascension_at_toa = wrapped(r.right_ascension_at_toa + r.rate_of_right_ascension * shift);
        r.time_of_applicability = toa_seconds;
        r.week = static_cast<std::int16_t>(full_week % 1024);
    }
    return moved;
}

} // namespace oncore
