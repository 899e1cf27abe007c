// The accelerations that move a navigation satellite over days, to a few
// metres a day: the Earth's field to degree and order 4, the attraction of
// the Sun and the Moon, and the push of sunlight.
#pragma once

#include <array>

namespace orbit {

// IERS Conventions (2010), table 1.1: the Earth's gravitational parameter
// (TT-compatible), the Sun's, and the Moon-Earth mass ratio.
inline constexpr double earth_gravity_km3_per_s2 = 398600.4418;
inline constexpr double sun_gravity_km3_per_s2 = 1.32712442099e11;
inline constexpr double moon_gravity_km3_per_s2 = 0.0123000371 * earth_gravity_km3_per_s2;
// EGM2008 (Pavlis et al. 2012, the coefficient file of NGA): the reference radius.
inline constexpr double earth_radius_km = 6378.1363;
// IERS Conventions (2010), table 1.1, and WGS 84 (NIMA TR8350.2): the
// nominal mean angular velocity of the Earth.
inline constexpr double earth_rotation_rad_per_s = 7.2921151467e-5;

// The field's highest degree and order.
inline constexpr int field_degree = 4;

// EGM2008's fully normalised coefficients C(n, m) and S(n, m), n = 2..4
// (Pavlis et al. 2012; NGA's file EGM2008_to2190_TideFree), [n][m].
inline constexpr double egm2008_normalised_c[5][5] = {
    {},
    {},
    {-0.484165143790815e-3, -0.206615509074176e-9, 0.243938357328313e-5},
    {0.957161207093473e-6, 0.203046201047864e-5, 0.904787894809528e-6, 0.721321757121568e-6},
    {0.539965866638991e-6, -0.536157389388867e-6, 0.350501623962649e-6, 0.990856766672321e-6,
     -0.188519633023033e-6},
};
inline constexpr double egm2008_normalised_s[5][5] = {
    {},
    {},
    {0, 0.138441389137979e-8, -0.140027370385934e-5},
    {0, 0.248200415856872e-6, -0.619005475177618e-6, 0.141434926192941e-5},
    {0, -0.473567346518086e-6, 0.662480026275829e-6, -0.200956723567452e-6, 0.308803882149194e-6},
};

// The zonal coefficients J2..J4 of the same field: Jn = -C(n, 0) sqrt(2n + 1).
double earth_j(int n);

using Vector3 = std::array<double, 3>;

// The Earth's attraction at an Earth-fixed position (km), km/s^2 in the
// same frame: the central term and every term of EGM2008 up to the degree
// and order (at most field_degree).
Vector3 earth_acceleration_km_per_s2(const Vector3& ecef_km, int degree = field_degree);

// The central term and J2 alone, in closed form: a cheap field for what
// needs the attraction to parts in 10^5 (the partials of a fit).
Vector3 earth_oblate_acceleration_km_per_s2(const Vector3& ecef_km);

// One term of it alone: degree n, order m (n = 0: the central term; for
// m > 0 the C and S parts together).
Vector3 earth_term_acceleration_km_per_s2(const Vector3& ecef_km, int n, int m);

// The pull of a third body of gravitational parameter gm (km^3/s^2) at
// geocentric position body_km on a satellite at satellite_km, less its pull
// on the Earth: km/s^2.
Vector3 third_body_acceleration_km_per_s2(const Vector3& satellite_km, const Vector3& body_km, double gm_km3_per_s2);

// The push of sunlight on a satellite at satellite_km, of the given size,
// straight away from the Sun at sun_km (no shadow): km/s^2.
Vector3 sun_pressure_acceleration_km_per_s2(const Vector3& satellite_km, const Vector3& sun_km, double km_per_s2);

} // namespace orbit
