// Low-precision geocentric positions of the Sun and the Moon, for the
// third-body accelerations of a numerically integrated orbit: the mean
// elements and leading periodic terms of Montenbruck & Gill, "Satellite
// Orbits" (Springer 2000), section 3.3.2, good to about
// 0.02 degree for the Sun and a few arc minutes and some hundred km for the
// Moon: a fraction of a per cent of the pull each exerts on a navigation
// satellite.
#pragma once

#include <array>

namespace orbit {

// Julian centuries of Terrestrial Time since J2000.0 (2000-01-01 12:00 TT)
// at a GPS time (seconds since 1980-01-06 00:00:00 GPS); TT = GPS + 51.184 s.
double julian_centuries_tt(double gps_seconds);

// Geocentric positions in km, in the frame of the mean equator and equinox
// of date (the series refer to the J2000 ecliptic and equinox; the general
// precession in longitude, 1.3972 degree per century, carries them to the
// equinox of date).
std::array<double, 3> sun_position_mod_km(double julian_centuries_tt);
std::array<double, 3> moon_position_mod_km(double julian_centuries_tt);

} // namespace orbit
