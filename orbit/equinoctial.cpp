#include "orbit/equinoctial.h"

#include <cmath>
#include <numbers>

namespace orbit {
namespace {

constexpr double degrees_per_radian = 180 / std::numbers::pi;

double degrees_0_360(double radians) {
    double degrees = std::fmod(radians * degrees_per_radian, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

} // namespace

int retrograde_factor_for(double inclination_deg) { return inclination_deg < 90 ? 1 : -1; }

EquinoctialElements equinoctial_from(const tle::ElementSet& s, int retrograde_factor) {
    double node = s.right_ascension_deg / degrees_per_radian;
    double perigee_longitude = s.argument_of_perigee_deg / degrees_per_radian + retrograde_factor * node;
    // tan(i/2) about the prograde pole, cot(i/2) about the retrograde one.
    double half_angle = s.inclination_deg / degrees_per_radian / 2;
    double pole_distance = retrograde_factor > 0 ? std::tan(half_angle) : 1 / std::tan(half_angle);
    EquinoctialElements x;
    x.mean_motion_rev_per_day = s.mean_motion_rev_per_day;
    x.h = s.eccentricity * std::sin(perigee_longitude);
    x.k = s.eccentricity * std::cos(perigee_longitude);
    x.p = pole_distance * std::sin(node);
    x.q = pole_distance * std::cos(node);
    x.mean_longitude_rad = perigee_longitude + s.mean_anomaly_deg / degrees_per_radian;
    x.retrograde_factor = retrograde_factor;
    return x;
}

tle::ElementSet with_equinoctial(tle::ElementSet s, const EquinoctialElements& x) {
    int f = x.retrograde_factor;
    double node = std::atan2(x.p, x.q);
    double perigee_longitude = std::atan2(x.h, x.k);
    double half_angle = std::atan(std::hypot(x.p, x.q));
    s.mean_motion_rev_per_day = x.mean_motion_rev_per_day;
    s.eccentricity = std::hypot(x.h, x.k);
    s.inclination_deg = (f > 0 ? 2 * half_angle : std::numbers::pi - 2 * half_angle) * degrees_per_radian;
    s.right_ascension_deg = degrees_0_360(node);
    s.argument_of_perigee_deg = degrees_0_360(perigee_longitude - f * node);
    s.mean_anomaly_deg = degrees_0_360(x.mean_longitude_rad - perigee_longitude);
    return s;
}

} // namespace orbit
