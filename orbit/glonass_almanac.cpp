#include "orbit/glonass_almanac.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace orbit {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double seconds_per_day = 86400.0;
constexpr double days_per_four_years = 1461.0;
constexpr double utc_su_minus_utc_s = 3 * 3600.0;
constexpr double j2 = -glonass_c20;

// The J2 periodic terms at the argument of latitude L (GLONASS ICD,
// edition 5.1, appendix A.3.1.3): of a (as a fraction of a), h, l, the
// node, the inclination and L itself.
struct Periodic {
    double a_fraction = 0, h = 0, l = 0, node = 0, inclination = 0, latitude = 0;
};

Periodic periodic_terms(double b, double i, double h, double l, double lat) {
    double s2 = std::sin(i) * std::sin(i), c2 = std::cos(i) * std::cos(i);
    double sl = std::sin(lat), cl = std::cos(lat);
    double s2l = std::sin(2 * lat), c2l = std::cos(2 * lat);
    double s3l = std::sin(3 * lat), c3l = std::cos(3 * lat);
    double s4l = std::sin(4 * lat), c4l = std::cos(4 * lat);
    double k = 1 - 1.5 * s2;
    // The node term, shared by the argument of latitude.
    double node_bracket = 3.5 * l * sl - 2.5 * h * cl - 0.5 * s2l - 7.0 / 6.0 * l * s3l + 7.0 / 6.0 * h * c3l;
    Periodic p;
    p.a_fraction = 2 * b * k * (l * cl + h * sl) +
                   b * s2 * (0.5 * h * sl - 0.5 * l * cl + c2l + 3.5 * l * c3l + 3.5 * h * s3l);
    p.h = b * k * (sl + 1.5 * l * s2l - 1.5 * h * c2l) -
          0.25 * b * s2 * (sl - 7.0 / 3.0 * s3l + 5 * l * s2l - 8.5 * l * s4l + 8.5 * h * c4l + h * c2l) -
          0.5 * b * c2 * l * s2l;
    p.l = b * k * (cl + 1.5 * l * c2l + 1.5 * h * s2l) -
          0.25 * b * s2 * (-cl - 7.0 / 3.0 * c3l - 5 * h * s2l - 8.5 * l * c4l - 8.5 * h * s4l + l * c2l) +
          0.5 * b * c2 * h * s2l;
    p.node = -b * std::cos(i) * node_bracket;
    p.inclination = 0.5 * b * std::sin(i) * std::cos(i) *
                    (-l * cl + h * sl + c2l + 7.0 / 3.0 * l * c3l + 7.0 / 3.0 * h * s3l);
    p.latitude = 2 * b * k * (1.75 * l * sl - 1.75 * h * cl) +
                 3 * b * s2 * (-7.0 / 24.0 * h * cl - 7.0 / 24.0 * l * sl - 49.0 / 72.0 * h * c3l +
                               49.0 / 72.0 * l * s3l + 0.25 * s2l) +
                 b * c2 * node_bracket;
    return p;
}

} // namespace

double glonass_almanac_node_utc_seconds(const gnss::GlonassAlmanac& a) {
    if (a.day_in_four_years < 1 || a.four_year_interval < 1) return std::nan("");
    using namespace std::chrono;
    // Interval 1 began on 1 January 1996.
    double first_interval_day =
        static_cast<double>((sys_days(year{1996} / January / 1) - sys_days(year{1980} / January / 6)).count());
    double day = first_interval_day + (a.four_year_interval - 1) * days_per_four_years + (a.day_in_four_years - 1);
    return day * seconds_per_day + a.first_node_time_s - utc_su_minus_utc_s;
}

GlonassState glonass_almanac_state(const gnss::GlonassAlmanac& a, double dt) {
    const double mu = glonass_gravity_km3_per_s2;
    const double ae = glonass_equatorial_radius_km;
    const double we = glonass_earth_rotation_rad_per_s;
    const double e = a.eccentricity;

    // Whole revolutions since the node, the inclination and the draconic
    // period of this revolution.
    double mean_period = glonass_mean_draconic_period_s + a.draconic_period_correction_s;
    double revolutions = std::floor(dt / mean_period);
    double i = glonass_mean_inclination_deg * pi / 180.0 + a.inclination_correction_rad;
    double period = mean_period + (2 * revolutions + 1) * a.draconic_period_rate_s_per_rev;
    double n = 2 * pi / period;

    // The semi-major axis from the draconic period, by iteration (to 1 m).
    double sin2i = std::sin(i) * std::sin(i);
    double one_minus_e2 = 1 - e * e;
    double perigee_term = 1 + e * std::cos(a.argument_of_perigee_rad);
    double sma = 0;
    double osculating_period = period;
    for (int k = 0; k < 50; ++k) {
        double next = std::cbrt(osculating_period * osculating_period / (4 * pi * pi) * mu);
        bool settled = std::fabs(next - sma) < 1e-3;
        sma = next;
        if (settled) break;
        double p = sma * one_minus_e2;
        double factor = 1.5 * j2 * (ae / p) * (ae / p) *
                        ((2 - 2.5 * sin2i) * std::pow(one_minus_e2, 1.5) / (perigee_term * perigee_term) +
                         perigee_term * perigee_term * perigee_term / one_minus_e2);
        osculating_period = period / (1 - factor);
    }

    // The node and perigee drift by J2; the node also turns back with the
    // Earth's rotation.
    double p = sma * one_minus_e2;
    double j2_rate = j2 * n * (ae / p) * (ae / p);
    double node = a.first_node_longitude_rad - (we + 1.5 * j2_rate * std::cos(i)) * dt;
    double perigee = a.argument_of_perigee_rad - 0.75 * j2_rate * (1 - 5 * std::cos(i) * std::cos(i)) * dt;

    // The argument of latitude at the node (L1) and at the instant (L2).
    double e0 = -2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(perigee / 2));
    double l1 = perigee + e0 - e * std::sin(e0);
    // The W-th node comes W T + W^2 T' after the first (T the mean period).
    double last_node = revolutions * mean_period + revolutions * revolutions * a.draconic_period_rate_s_per_rev;
    double l2 = l1 + n * (dt - last_node);

    double b = 1.5 * j2 * (ae / sma) * (ae / sma);
    double h = e * std::sin(perigee), l = e * std::cos(perigee);
    Periodic at_node = periodic_terms(b, i, h, l, l1);
    Periodic at_instant = periodic_terms(b, i, h, l, l2);
    double sma_c = sma + sma * (at_instant.a_fraction - at_node.a_fraction);
    double h_c = h + at_instant.h - at_node.h;
    double l_c = l + at_instant.l - at_node.l;
    double i_c = i + at_instant.inclination - at_node.inclination;
    double node_c = node + at_instant.node - at_node.node;
    double lat_c = l2 + at_instant.latitude - at_node.latitude;
    double e_c = std::sqrt(h_c * h_c + l_c * l_c);
    double perigee_c = e_c > 0 ? std::atan2(h_c, l_c) : 0.0;

    // Kepler's equation in the argument of latitude, to 1e-9.
    double ecc_anomaly = lat_c - perigee_c;
    for (int k = 0; k < 50; ++k) {
        double next = lat_c - perigee_c + e_c * std::sin(ecc_anomaly);
        bool settled = std::fabs(next - ecc_anomaly) < 1e-9;
        ecc_anomaly = next;
        if (settled) break;
    }
    double true_anomaly = 2 * std::atan(std::sqrt((1 + e_c) / (1 - e_c)) * std::tan(ecc_anomaly / 2));
    double u = true_anomaly + perigee_c;
    double p_c = sma_c * (1 - e_c * e_c);
    double r = p_c / (1 + e_c * std::cos(true_anomaly));
    double v_r = std::sqrt(mu / p_c) * e_c * std::sin(true_anomaly);
    double v_u = std::sqrt(mu / p_c) * (1 + e_c * std::cos(true_anomaly));

    double cn = std::cos(node_c), sn = std::sin(node_c), cu = std::cos(u), su = std::sin(u);
    double ci = std::cos(i_c), si = std::sin(i_c);
    GlonassState s;
    s.position_km = {r * (cn * cu - sn * su * ci), r * (sn * cu + cn * su * ci), r * su * si};
    s.velocity_km_per_s = {
        v_r * (cn * cu - sn * su * ci) - v_u * (cn * su + sn * cu * ci) + we * s.position_km[1],
        v_r * (sn * cu + cn * su * ci) - v_u * (sn * su - cn * cu * ci) - we * s.position_km[0],
        v_r * su * si + v_u * cu * si,
    };
    return s;
}

std::array<double, 3> glonass_almanac_position_ecef_m(const gnss::GlonassAlmanac& almanac, double utc_seconds) {
    auto p = glonass_almanac_state(almanac, utc_seconds - glonass_almanac_node_utc_seconds(almanac)).position_km;
    return {p[0] * 1000.0, p[1] * 1000.0, p[2] * 1000.0};
}

} // namespace orbit
