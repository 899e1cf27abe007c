#include "orbit/almanac_orbit.h"

#include <cmath>

namespace orbit {
namespace {

// Kepler's equation M = E - e sin E by Newton's method from E = M.
double eccentric_anomaly(double mean_anomaly, double eccentricity) {
    double e_anomaly = mean_anomaly;
    for (int i = 0; i < 30; ++i) {
        double step = (e_anomaly - eccentricity * std::sin(e_anomaly) - mean_anomaly) /
                      (1 - eccentricity * std::cos(e_anomaly));
        e_anomaly -= step;
        if (std::fabs(step) < 1e-15) break;
    }
    return e_anomaly;
}

} // namespace

double time_of_applicability_gps_seconds(const AlmanacElements& a) {
    return static_cast<double>(a.full_gps_week) * seconds_per_gps_week + a.time_of_applicability_s;
}

std::array<double, 3> almanac_position_ecef_m(const AlmanacElements& a, double gps_seconds) {
    double semi_major_axis = a.sqrt_a_m * a.sqrt_a_m;
    double mean_motion = std::sqrt(gps_earth_gravity_m3_per_s2 / (semi_major_axis * semi_major_axis * semi_major_axis));
    double tk = gps_seconds - time_of_applicability_gps_seconds(a);

    double e = a.eccentricity;
    double e_anomaly = eccentric_anomaly(a.mean_anomaly_rad + mean_motion * tk, e);
    double true_anomaly = std::atan2(std::sqrt(1 - e * e) * std::sin(e_anomaly), std::cos(e_anomaly) - e);
    double latitude_argument = true_anomaly + a.argument_of_perigee_rad;
    double radius = semi_major_axis * (1 - e * std::cos(e_anomaly));
    double node = a.right_ascension_at_week_rad +
                  (a.rate_of_right_ascension_rad_per_s - gps_earth_rotation_rad_per_s) * tk -
                  gps_earth_rotation_rad_per_s * a.time_of_applicability_s;

    double x_plane = radius * std::cos(latitude_argument);
    double y_plane = radius * std::sin(latitude_argument);
    double cos_node = std::cos(node), sin_node = std::sin(node);
    double cos_i = std::cos(a.inclination_rad), sin_i = std::sin(a.inclination_rad);
    return {x_plane * cos_node - y_plane * cos_i * sin_node,
            x_plane * sin_node + y_plane * cos_i * cos_node,
            y_plane * sin_i};
}

} // namespace orbit
