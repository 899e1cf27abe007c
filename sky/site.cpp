/*
 * Converts between geodetic latitude, longitude and height on the WGS84 ellipsoid and Earth-fixed
 * Cartesian kilometres, in both directions. Both directions use the squared eccentricity derived
 * from the flattening.
 */
#include "sky/site.h"

#include <cmath>
#include <numbers>

namespace sky {
namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;
// e^2 = f(2 - f), about 0.00669.
constexpr double first_eccentricity_squared = wgs84_flattening * (2.0 - wgs84_flattening);

} // namespace

std::array<double, 3> ecef_km_of_site(const Site& site) {
    double phi = site.latitude_deg * radians_per_degree;
    double lambda = site.longitude_deg * radians_per_degree;
    double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
    // Radius of curvature in the prime vertical.
    double n = wgs84_equatorial_radius_km / std::sqrt(1.0 - first_eccentricity_squared * sin_phi * sin_phi);
    double h_km = site.height_m / 1000.0;
    return {(n + h_km) * cos_phi * std::cos(lambda), (n + h_km) * cos_phi * std::sin(lambda),
            (n * (1.0 - first_eccentricity_squared) + h_km) * sin_phi};
}

Site site_of_ecef_km(const std::array<double, 3>& r) {
    double p = std::hypot(r[0], r[1]);
    double longitude = std::atan2(r[1], r[0]);
    // The first guess divides p by (1 - e^2). Six fixed-point passes then refine the latitude,
    // each with the curvature radius at the current estimate.
    double latitude = std::atan2(r[2], p * (1.0 - first_eccentricity_squared));
    double n = wgs84_equatorial_radius_km;
    for (int i = 0; i < 6; ++i) {
        double s = std::sin(latitude);
        n = wgs84_equatorial_radius_km / std::sqrt(1.0 - first_eccentricity_squared * s * s);
        latitude = std::atan2(r[2] + first_eccentricity_squared * n * s, p);
    }
    double c = std::cos(latitude);
    // Near a pole cos(latitude) is tiny and p / c blows up, so the height is measured along z from
    // the polar surface instead.
    double height_km = std::abs(c) > 1e-9 ? p / c - n : std::abs(r[2]) - n * (1.0 - first_eccentricity_squared);
    return {latitude / radians_per_degree, longitude / radians_per_degree, height_km * 1000.0};
}

} // namespace sky
