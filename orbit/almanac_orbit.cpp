#include "orbit/almanac_orbit.h"

#include "time/gnss_weeks.h"

namespace orbit {

double time_of_applicability_gps_seconds(const AlmanacElements& a) {
    return static_cast<double>(a.full_gps_week) * time_scale::seconds_per_gps_week + a.time_of_applicability_s;
}

KeplerianOrbit keplerian_orbit(const AlmanacElements& a) {
    KeplerianOrbit o;
    o.constants = gps_constants;
    o.reference_gps_seconds = time_of_applicability_gps_seconds(a);
    o.reference_seconds_of_week = a.time_of_applicability_s;
    o.sqrt_a_m = a.sqrt_a_m;
    o.eccentricity = a.eccentricity;
    o.inclination_rad = a.inclination_rad;
    o.node_at_week_start_rad = a.right_ascension_at_week_rad;
    o.argument_of_perigee_rad = a.argument_of_perigee_rad;
    o.mean_anomaly_rad = a.mean_anomaly_rad;
    o.node_rate_rad_per_s = a.rate_of_right_ascension_rad_per_s;
    return o;
}

std::array<double, 3> almanac_position_ecef_m(const AlmanacElements& a, double gps_seconds) {
    return position_ecef_m(keplerian_orbit(a), gps_seconds);
}

} // namespace orbit
