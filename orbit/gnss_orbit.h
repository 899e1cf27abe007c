// The Keplerian orbit that GNSS satellites broadcast, as each system's user
// algorithm turns it into an Earth-fixed position: Kepler's equation on the
// mean motion corrected by delta n, the harmonic corrections of the argument
// of latitude, radius and inclination, a linear inclination rate, and a node
// that drifts at its own rate less the Earth's rotation. An almanac is the
// same orbit with every correction at zero and the inclination given whole.
//
// Each system brings its own constants and time scale. Times here are GPS
// seconds (since 1980-01-06 00:00:00 GPS): Galileo system time and NavIC
// time (whose weeks RINEX counts as GPS weeks) run with GPS time, BeiDou time
// 14 s behind it.
#pragma once

#include "gnss/constants.h"

#include <array>

namespace orbit {

// The two constants a system's user algorithm fixes.
struct GnssConstants {
    double gravity_m3_per_s2 = 0;         // Earth's gravitational parameter
    double earth_rotation_rad_per_s = 0;  // Earth's rotation rate
};

// IS-GPS-200, Table 20-IV (WGS-84 values of the GPS user algorithm).
inline constexpr GnssConstants gps_constants{gnss::gps_gravity_m3_per_s2, gnss::gps_earth_rotation_rad_per_s};
// IS-QZSS-PNT, section 5.1 (the GPS values, for orbits broadcast as GPS does).
inline constexpr GnssConstants qzss_constants = gps_constants;
// Galileo OS SIS ICD, section 5.1.1 (GTRF values).
inline constexpr GnssConstants galileo_constants{gnss::galileo_gravity_m3_per_s2,
                                                 gnss::galileo_earth_rotation_rad_per_s};
// BDS-SIS-ICD, section 5.2.4.11 (CGCS2000 values).
inline constexpr GnssConstants beidou_constants{gnss::beidou_gravity_m3_per_s2, gnss::beidou_earth_rotation_rad_per_s};
// IRNSS SIS ICD for SPS, version 1.1 (2017), appendix B: the WGS-84 values
// of its user algorithm for the ephemeris, which are GPS's. NavIC's GEO and
// IGSO satellites broadcast the same Keplerian model.
inline constexpr GnssConstants navic_constants = gps_constants;

// Second-harmonic corrections: to the argument of latitude (rad), the radius
// (m) and the inclination (rad), each as cosine and sine amplitudes.
struct HarmonicCorrections {
    double cuc_rad = 0, cus_rad = 0;
    double crc_m = 0, crs_m = 0;
    double cic_rad = 0, cis_rad = 0;
};

struct KeplerianOrbit {
    GnssConstants constants = gps_constants;
    double reference_gps_seconds = 0;      // the reference time (toe, toa) on the GPS scale
    double reference_seconds_of_week = 0;  // the same in the week of the system's own time scale
    double sqrt_a_m = 0;                   // square root of the semi-major axis, m^1/2
    double eccentricity = 0;
    double inclination_rad = 0;            // at the reference time
    double node_at_week_start_rad = 0;     // node longitude at the start of the system's week
    double argument_of_perigee_rad = 0;
    double mean_anomaly_rad = 0;           // at the reference time
    double mean_motion_correction_rad_per_s = 0;  // delta n
    double inclination_rate_rad_per_s = 0;
    double node_rate_rad_per_s = 0;
    HarmonicCorrections corrections;
    // BeiDou GEO satellites: the orbit is computed in a frame turned with the
    // Earth from the reference time and tilted by -5 degrees about x, then
    // rotated into the Earth-fixed frame (BDS-SIS-ICD, section 5.2.4.12).
    bool beidou_geostationary = false;
};

// Eccentric anomaly of Kepler's equation M = E - e sin E (Newton's method).
double eccentric_anomaly_rad(double mean_anomaly_rad, double eccentricity);

// Earth-fixed position in metres at a GPS time; the time from the reference
// time is not wrapped at week ends.
std::array<double, 3> position_ecef_m(const KeplerianOrbit& orbit, double gps_seconds);

} // namespace orbit
