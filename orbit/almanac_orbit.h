// The orbit that a GPS almanac record describes: the Keplerian model of the
// GPS user algorithm for almanac data (no harmonic corrections, no mean
// motion correction), giving Earth-fixed (WGS-84) positions at GPS times.
#pragma once

#include <array>
#include <cstdint>

namespace orbit {

// GPS interface constants (IS-GPS-200, the user algorithm's values).
inline constexpr double gps_earth_gravity_m3_per_s2 = 3.986005e14;
inline constexpr double gps_earth_rotation_rad_per_s = 7.2921151467e-5;
inline constexpr double seconds_per_gps_week = 604800.0;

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

// Earth-fixed position in metres at a GPS time (seconds since 1980-01-06
// 00:00:00 GPS). The time from the time of applicability is not wrapped at
// week ends.
std::array<double, 3> almanac_position_ecef_m(const AlmanacElements& elements, double gps_seconds);

} // namespace orbit
