// A place on the Earth: geodetic latitude, longitude and height on the
// WGS84 ellipsoid, and its Earth-fixed position.
#pragma once

#include <array>

namespace sky {

// WGS84 ellipsoid (NIMA TR8350.2, 3rd edition, table 3.1).
inline constexpr double wgs84_equatorial_radius_km = 6378.137;
inline constexpr double wgs84_flattening = 1.0 / 298.257223563;

struct Site {
    double latitude_deg = 0;   // north positive, -90..90
    double longitude_deg = 0;  // east positive, -180..180
    double height_m = 0;       // above the ellipsoid
};

// Earth-fixed Cartesian position of the site, km.
std::array<double, 3> ecef_km_of_site(const Site& site);

// The geodetic site of an Earth-fixed position (km), by Bowring's iteration.
Site site_of_ecef_km(const std::array<double, 3>& ecef_km);

} // namespace sky
