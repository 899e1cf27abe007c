#include "orbit/gnss_orbit.h"

#include <cmath>
#include <numbers>

namespace orbit {
namespace {

// The tilt of the frame in which a BeiDou GEO orbit is broadcast.
constexpr double beidou_geo_tilt_rad = -5.0 * std::numbers::pi / 180.0;

// From the GEO satellite's broadcast frame into the Earth-fixed one: a turn
// by the tilt about x, then by the Earth's rotation since the reference time
// about z.
std::array<double, 3> from_beidou_geo_frame(const std::array<double, 3>& p, double earth_turn_rad) {
    double ct = std::cos(beidou_geo_tilt_rad), st = std::sin(beidou_geo_tilt_rad);
    double x = p[0];
    double y = ct * p[1] + st * p[2];
    double z = -st * p[1] + ct * p[2];
    double cz = std::cos(earth_turn_rad), sz = std::sin(earth_turn_rad);
    return {cz * x + sz * y, -sz * x + cz * y, z};
}

} // namespace

double eccentric_anomaly_rad(double mean_anomaly, double eccentricity) {
    double e_anomaly = mean_anomaly;
    for (int i = 0; i < 30; ++i) {
        double step = (e_anomaly - eccentricity * std::sin(e_anomaly) - mean_anomaly) /
                      (1 - eccentricity * std::cos(e_anomaly));
        e_anomaly -= step;
        if (std::fabs(step) < 1e-15) break;
    }
    return e_anomaly;
}

std::array<double, 3> position_ecef_m(const KeplerianOrbit& o, double gps_seconds) {
    const double we = o.constants.earth_rotation_rad_per_s;
    double semi_major_axis = o.sqrt_a_m * o.sqrt_a_m;
    double computed_mean_motion =
        std::sqrt(o.constants.gravity_m3_per_s2 / (semi_major_axis * semi_major_axis * semi_major_axis));
    double mean_motion = computed_mean_motion + o.mean_motion_correction_rad_per_s;
    double tk = gps_seconds - o.reference_gps_seconds;

    // Position in the orbital plane: the anomalies, then the argument of
    // latitude, radius and inclination with their second-harmonic terms.
    double e = o.eccentricity;
    double e_anomaly = eccentric_anomaly_rad(o.mean_anomaly_rad + mean_motion * tk, e);
    double true_anomaly = std::atan2(std::sqrt(1 - e * e) * std::sin(e_anomaly), std::cos(e_anomaly) - e);
    double latitude_argument = true_anomaly + o.argument_of_perigee_rad;
    const HarmonicCorrections& c = o.corrections;
    double cos_2u = std::cos(2 * latitude_argument), sin_2u = std::sin(2 * latitude_argument);
    double u = latitude_argument + (c.cus_rad * sin_2u + c.cuc_rad * cos_2u);
    double radius = semi_major_axis * (1 - e * std::cos(e_anomaly)) + (c.crs_m * sin_2u + c.crc_m * cos_2u);
    double inclination =
        o.inclination_rad + (c.cis_rad * sin_2u + c.cic_rad * cos_2u) + o.inclination_rate_rad_per_s * tk;

    // The node: in the Earth-fixed frame it turns back with the Earth's
    // rotation since the start of the week; a GEO satellite's frame keeps it
    // inertial and is turned with the Earth afterwards.
    double node = o.beidou_geostationary
                      ? o.node_at_week_start_rad + o.node_rate_rad_per_s * tk - we * o.reference_seconds_of_week
                      : o.node_at_week_start_rad + (o.node_rate_rad_per_s - we) * tk - we * o.reference_seconds_of_week;

    double x_plane = radius * std::cos(u);
    double y_plane = radius * std::sin(u);
    double cos_node = std::cos(node), sin_node = std::sin(node);
    double cos_i = std::cos(inclination), sin_i = std::sin(inclination);
    std::array<double, 3> p{x_plane * cos_node - y_plane * cos_i * sin_node,
                            x_plane * sin_node + y_plane * cos_i * cos_node,
                            y_plane * sin_i};
    if (o.beidou_geostationary) return from_beidou_geo_frame(p, we * tk);
    return p;
}

} // namespace orbit
