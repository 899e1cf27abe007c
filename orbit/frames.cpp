#include "orbit/frames.h"

#include <cmath>
#include <numbers>

namespace orbit {

double gmst_rad(double julian_date_ut1) {
    // Seconds of sidereal time; the T coefficient is the IAU 1982 one plus
    // the 876600 hours of sidereal time that a Julian century adds.
    double t = (julian_date_ut1 - 2451545.0) / 36525.0;
    double seconds = 67310.54841 + (876600.0 * 3600.0 + 8640184.812866) * t + 0.093104 * t * t - 6.2e-6 * t * t * t;
    seconds = std::fmod(seconds, 86400.0);
    if (seconds < 0) seconds += 86400.0;
    return seconds / 86400.0 * 2 * std::numbers::pi;
}

std::array<double, 3> teme_from_ecef(const std::array<double, 3>& v, double gmst) {
    double c = std::cos(gmst), s = std::sin(gmst);
    return {v[0] * c - v[1] * s, v[0] * s + v[1] * c, v[2]};
}

std::array<double, 3> ecef_from_teme(const std::array<double, 3>& v, double gmst) {
    double c = std::cos(gmst), s = std::sin(gmst);
    return {v[0] * c + v[1] * s, -v[0] * s + v[1] * c, v[2]};
}

} // namespace orbit
