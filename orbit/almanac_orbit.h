// The orbit that a GPS almanac record describes: the broadcast Keplerian
// orbit (orbit/gnss_orbit.h) with GPS's constants and no corrections (no
// harmonic terms, no mean motion correction, no inclination rate, the
// inclination given whole), giving Earth-fixed (WGS-84) positions at GPS
// times.
#pragma once

#include "orbit/gnss_orbit.h"

#include <array>
#include <cstdint>

namespace orbit {

inline constexpr double gps_earth_gravity_m3_per_s2 = gps_constants.gravity_m3_per_s2;
inline constexpr double gps_earth_rotation_rad_per_s = gps_constants.earth_rotation_rad_per_s;

struct AlmanacElements {
    double eccentricity = 0;
    double time_of_applicability_s = 0;       // seconds into the GPS week
    double inclination_rad = 0;               // the full inclination
    double rate_of_right_ascension_rad_per_s = 0;
    double sqrt_a_m = 0;                      // square root of the semi-major axis, m^1/2
    double right_ascension_at_week_rad = 0;   // node longitude at the start of the week
    double argument_of_perigee_rad = 0;
    double mean_anomaly_rad = 0;              // at the time of applicability
    std::int64_t full_gps_week = 0;           // weeks since 1980-01-06, not taken modulo 1024
};

// Seconds since 1980-01-06 00:00:00 GPS of the time of applicability.
double time_of_applicability_gps_seconds(const AlmanacElements& elements);

// The almanac as a broadcast orbit with its corrections at zero.
KeplerianOrbit keplerian_orbit(const AlmanacElements& elements);

// Earth-fixed position in metres at a GPS time (seconds since 1980-01-06
// 00:00:00 GPS). The time from the time of applicability is not wrapped at
// week ends.
std::array<double, 3> almanac_position_ecef_m(const AlmanacElements& elements, double gps_seconds);

} // namespace orbit
