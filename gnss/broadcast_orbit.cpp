/*
 * Turns a broadcast Keplerian ephemeris into the suite's orbit. It picks the system's constants,
 * puts toe on the GPS scale, copies the elements and corrections, and chooses the half-interval of
 * validity. reference_gps_seconds of a BroadcastEphemeris reads the same field from whichever
 * alternative the variant holds.
 */
#include "gnss/broadcast_orbit.h"

#include "time/gnss_weeks.h"

namespace gnss {
namespace {

// Galileo weeks are written continuous with GPS weeks; BeiDou weeks count
// from BDT week 0, which GPS numbers 1356, and BDT runs 14 s behind GPS
// time (BDS-SIS-ICD, section 5.1.3).
double week_start_gps_seconds(char system, int week) {
    using time_scale::seconds_per_gps_week;
    // The BeiDou week is shifted onto GPS weeks, and the GPS-minus-BDT offset is added to turn a
    // BDT instant into GPS seconds.
    if (system == 'C')
        return (week + time_scale::gps_week_of_beidou_week_zero) * seconds_per_gps_week +
               time_scale::gps_minus_beidou_time_s;
    // Every other letter, Galileo included, counts its weeks as GPS weeks.
    return week * seconds_per_gps_week;
}

double fit_half_interval_s(const KeplerianEphemeris& e) {
    // An almanac takes precedence over its system: 1.5 days, 129600 s on either side.
    if (e.almanac) return almanac_half_interval_s;
    switch (e.system) {
    case 'G':
    // The fit interval in hours times 1800 is half of it in seconds: 4 h gives 7200 s. A value
    // outside (0, 168] falls back to 7200 s.
    case 'J': return e.fit_interval_h > 0 && e.fit_interval_h <= 168 ? e.fit_interval_h * 1800 : 7200;
    case 'E': return 7200;
    case 'I': return 7200;  // NavIC: valid for two hours
    // Covers 'C' and any letter not listed.
    default: return 3600;  // BeiDou: hourly uploads
    }
}

} // namespace

bool beidou_geostationary(int prn) { return (prn >= 1 && prn <= 5) || (prn >= 59 && prn <= 63); }

GnssConstants constants_of(char system) {
    switch (system) {
    case 'E': return galileo_constants;
    case 'C': return beidou_constants;
    case 'J': return qzss_constants;
    case 'I': return navic_constants;
    // 'G' and any unknown letter get the GPS values.
    default: return gps_constants;
    }
}

double reference_gps_seconds(const KeplerianEphemeris& e) {
    // For example, GPS week 2000 with toe 7200 s gives 2000 * 604800 + 7200 = 1209607200 s.
    return week_start_gps_seconds(e.system, e.week) + e.toe_s;
}

double reference_gps_seconds(const BroadcastEphemeris& ephemeris) {
    return std::visit([](const auto& o) { return o.reference_gps_seconds; }, ephemeris.orbit);
}

BroadcastEphemeris broadcast_ephemeris(const KeplerianEphemeris& e) {
    KeplerianOrbit o;
    o.constants = constants_of(e.system);
    o.reference_gps_seconds = reference_gps_seconds(e);
    // Kept in the system's own week, without the shift to the GPS scale.
    o.reference_seconds_of_week = e.toe_s;
    o.sqrt_a_m = e.sqrt_a_m;
    o.eccentricity = e.eccentricity;
    o.inclination_rad = e.i0_rad;
    o.node_at_week_start_rad = e.omega0_rad;
    o.argument_of_perigee_rad = e.omega_rad;
    o.mean_anomaly_rad = e.m0_rad;
    o.mean_motion_correction_rad_per_s = e.delta_n_rad_per_s;
    o.inclination_rate_rad_per_s = e.idot_rad_per_s;
    o.node_rate_rad_per_s = e.omega_dot_rad_per_s;
    o.corrections = {e.cuc_rad, e.cus_rad, e.crc_m, e.crs_m, e.cic_rad, e.cis_rad};
    // Only a BeiDou GEO ephemeris takes the rotated-frame algorithm; its almanac follows the plain
    // Keplerian one.
    o.beidou_geostationary = e.system == 'C' && beidou_geostationary(e.prn) && !e.almanac;
    return {o, fit_half_interval_s(e)};
}

} // namespace gnss
