// A broadcast orbit as the records give it, before anything propagates it:
// the Keplerian orbit of a system's user algorithm (its constants, the
// reference time on the GPS scale, the elements and their rates and
// corrections) or a GLONASS state vector, with the interval on either side
// of its reference time over which it holds. Every reader of broadcast
// ephemerides hands these on; orbit/ computes positions from them.
#pragma once

#include "gnss/constants.h"
#include "gnss/glonass_records.h"
#include "gnss/keplerian_ephemeris.h"

#include <variant>

namespace gnss {

// The two constants a system's user algorithm fixes.
struct GnssConstants {
    double gravity_m3_per_s2 = 0;         // Earth's gravitational parameter
    double earth_rotation_rad_per_s = 0;  // Earth's rotation rate
};

// IS-GPS-200, Table 20-IV (WGS-84 values of the GPS user algorithm).
inline constexpr GnssConstants gps_constants{gps_gravity_m3_per_s2, gps_earth_rotation_rad_per_s};
// IS-QZSS-PNT, section 5.1 (the GPS values, for orbits broadcast as GPS does).
inline constexpr GnssConstants qzss_constants = gps_constants;
// Galileo OS SIS ICD, section 5.1.1 (GTRF values).
inline constexpr GnssConstants galileo_constants{galileo_gravity_m3_per_s2, galileo_earth_rotation_rad_per_s};
// BDS-SIS-ICD, section 5.2.4.11 (CGCS2000 values).
inline constexpr GnssConstants beidou_constants{beidou_gravity_m3_per_s2, beidou_earth_rotation_rad_per_s};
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

using BroadcastOrbit = std::variant<KeplerianOrbit, GlonassEphemeris>;

struct BroadcastEphemeris {
    BroadcastOrbit orbit;
    double fit_half_interval_s = 7200;  // valid this long on either side of its reference time
};

// An almanac's orbit is taken this long on either side of its time of
// applicability: together the three days a fit spans at most, as a GPS
// almanac's fitted set spans its epoch +-3 days at most.
inline constexpr double almanac_half_interval_s = 1.5 * 86400;

// The user-algorithm constants of the ephemeris' system.
GnssConstants constants_of(char system);

// The reference time of the ephemeris, GPS seconds since 1980-01-06.
double reference_gps_seconds(const KeplerianEphemeris& ephemeris);
// The reference time (toe, tb) on the GPS scale.
double reference_gps_seconds(const BroadcastEphemeris& ephemeris);

// The one road from a broadcast Keplerian ephemeris, whatever read it (a
// RINEX navigation file, a u-blox log), to its orbit: with its reference
// time on the GPS scale, and the interval on either side of toe over which
// it holds: the broadcast fit interval for GPS and QZSS, 2 h for Galileo (a
// 4 h validity) and NavIC, 1 h for BeiDou (hourly uploads);
// almanac_half_interval_s for an almanac.
BroadcastEphemeris broadcast_ephemeris(const KeplerianEphemeris& ephemeris);

} // namespace gnss
