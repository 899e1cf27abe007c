// The WGS-72 Earth constants that published element sets are fitted with,
// as the SGP4/SDP4 model uses them (Hoots and Roehrich, Spacetrack Report
// No. 3, 1980; Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753, the
// "wgs72" gravity set).
#pragma once

#include <cmath>

namespace orbit::wgs72 {

inline constexpr double pi = 3.14159265358979323846;
inline constexpr double two_pi = 2.0 * pi;

inline constexpr double mu_km3_per_s2 = 398600.8;       // WGS-72 gravitational parameter
inline constexpr double earth_radius_km = 6378.135;     // WGS-72 equatorial radius
inline constexpr double j2 = 0.001082616;               // WGS-72 zonal harmonics
inline constexpr double j3 = -0.00000253881;
inline constexpr double j4 = -0.00000165597;
inline constexpr double j3_over_j2 = j3 / j2;

// sqrt(mu) in Earth radii^1.5 per minute: the model's unit of mean motion,
// 60 / sqrt(R^3 / mu).
inline const double xke = 60.0 / std::sqrt(earth_radius_km * earth_radius_km * earth_radius_km / mu_km3_per_s2);

// Speed unit of the model (Earth radii per minute) in km/s.
inline const double km_per_s_per_er_per_min = earth_radius_km * xke / 60.0;

} // namespace orbit::wgs72
