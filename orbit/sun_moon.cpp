#include "orbit/sun_moon.h"

#include <cmath>
#include <numbers>

namespace orbit {
namespace {

constexpr double degree = std::numbers::pi / 180;
constexpr double arcsecond = degree / 3600;

// Obliquity of the J2000 ecliptic (Montenbruck & Gill, section 3.3.2).
constexpr double obliquity_rad = 23.43929111 * degree;
// General precession in longitude per Julian century (Montenbruck & Gill,
// section 3.3.2).
constexpr double precession_rad_per_century = 1.3972 * degree;

// Ecliptic longitude, latitude (rad, J2000 equinox) and distance (km) to
// the mean equator and equinox of date.
std::array<double, 3> equatorial_of_date(double longitude_rad, double latitude_rad, double distance_km, double t) {
    double l = longitude_rad + precession_rad_per_century * t;
    double x = distance_km * std::cos(latitude_rad) * std::cos(l);
    double y = distance_km * std::cos(latitude_rad) * std::sin(l);
    double z = distance_km * std::sin(latitude_rad);
    double c = std::cos(obliquity_rad), s = std::sin(obliquity_rad);
    return {x, c * y - s * z, s * y + c * z};
}

} // namespace

double julian_centuries_tt(double gps_seconds) {
    // GPS 1980-01-06 00:00:00 is JD 2444244.5 on the GPS scale; TT = GPS + 51.184 s.
    double days_from_j2000 = (gps_seconds + 51.184) / 86400.0 + 2444244.5 - 2451545.0;
    return days_from_j2000 / 36525.0;
}

std::array<double, 3> sun_position_mod_km(double t) {
    // Montenbruck & Gill, section 3.3.2: the mean anomaly and the longitude of perigee.
    double m = (357.5256 + 35999.049 * t) * degree;
    double longitude = 282.9400 * degree + m + 6892 * arcsecond * std::sin(m) + 72 * arcsecond * std::sin(2 * m);
    double distance_km = (149.619 - 2.499 * std::cos(m) - 0.021 * std::cos(2 * m)) * 1e6;
    return equatorial_of_date(longitude, 0, distance_km, t);
}

std::array<double, 3> moon_position_mod_km(double t) {
    // Montenbruck & Gill, section 3.3.2: the Moon's mean longitude (J2000
    // equinox), its mean anomaly, the Sun's mean anomaly, the Moon's mean
    // argument of latitude and the mean elongation from the Sun.
    double l0 = (218.31617 + 481267.88088 * t - 1.3972 * t) * degree;
    double l = (134.96292 + 477198.86753 * t) * degree;
    double lp = (357.52543 + 35999.04944 * t) * degree;
    double f = (93.27283 + 483202.01873 * t) * degree;
    double d = (297.85027 + 445267.11135 * t) * degree;
    double dl = 22640 * std::sin(l) + 769 * std::sin(2 * l) - 4586 * std::sin(l - 2 * d) + 2370 * std::sin(2 * d) -
                668 * std::sin(lp) - 412 * std::sin(2 * f) - 212 * std::sin(2 * l - 2 * d) -
                206 * std::sin(l + lp - 2 * d) + 192 * std::sin(l + 2 * d) - 165 * std::sin(lp - 2 * d) +
                148 * std::sin(l - lp) - 125 * std::sin(d) - 110 * std::sin(l + lp) - 55 * std::sin(2 * f - 2 * d);
    double longitude = l0 + dl * arcsecond;
    double s = f + (dl + 412 * std::sin(2 * f) + 541 * std::sin(lp)) * arcsecond;
    double h = f - 2 * d;
    double latitude = (18520 * std::sin(s) - 526 * std::sin(h) + 44 * std::sin(l + h) - 31 * std::sin(-l + h) -
                       25 * std::sin(-2 * l + f) - 23 * std::sin(lp + h) + 21 * std::sin(-l + f) +
                       11 * std::sin(-lp + h)) * arcsecond;
    double distance_km = 385000 - 20905 * std::cos(l) - 3699 * std::cos(2 * d - l) - 2956 * std::cos(2 * d) -
                         570 * std::cos(2 * l) + 246 * std::cos(2 * l - 2 * d) - 205 * std::cos(lp - 2 * d) -
                         171 * std::cos(l + 2 * d) - 152 * std::cos(l + lp - 2 * d);
    return equatorial_of_date(longitude, latitude, distance_km, t);
}

} // namespace orbit
