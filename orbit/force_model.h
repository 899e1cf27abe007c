// The accelerations that move a navigation satellite over a day, to a few
// metres an hour: the Earth's field to degree 4 in its zonal terms and the
// (2,2) tesseral term, and the attraction of the Sun and the Moon. Solar
// radiation pressure (of the order of 1e-7 m/s^2, unknown per satellite)
// is left out.
#pragma once

#include <array>

namespace orbit {

// IERS Conventions (2010), table 1.1: the Earth's gravitational parameter
// (TT-compatible), the Sun's, and the Moon-Earth mass ratio.
inline constexpr double earth_gravity_km3_per_s2 = 398600.4418;
inline constexpr double sun_gravity_km3_per_s2 = 1.32712442099e11;
inline constexpr double moon_gravity_km3_per_s2 = 0.0123000371 * earth_gravity_km3_per_s2;
// EGM2008 (Pavlis et al. 2012): reference radius and the unnormalized
// zonal coefficients J2..J4; C22 and S22 from its normalized values
// 2.43938357328e-6 and -1.40027370385e-6 times sqrt(5/12).
inline constexpr double earth_radius_km = 6378.1363;
inline constexpr double earth_j2 = 1.0826356665511e-3;
inline constexpr double earth_j3 = -2.5324736913329e-6;
inline constexpr double earth_j4 = -1.6199743057822e-6;
inline constexpr double earth_c22 = 1.5746153257e-6;
inline constexpr double earth_s22 = -0.9038727892e-6;
// IERS Conventions (2010), table 1.1: the nominal mean angular velocity of the Earth.
inline constexpr double earth_rotation_rad_per_s = 7.292115e-5;

using Vector3 = std::array<double, 3>;

// The Earth's attraction at an Earth-fixed position (km), km/s^2 in the
// same frame.
Vector3 earth_acceleration_km_per_s2(const Vector3& ecef_km);

// The pull of a third body of gravitational parameter gm (km^3/s^2) at
// geocentric position body_km on a satellite at satellite_km, less its pull
// on the Earth: km/s^2.
Vector3 third_body_acceleration_km_per_s2(const Vector3& satellite_km, const Vector3& body_km, double gm_km3_per_s2);

} // namespace orbit
