#include "orbit/glonass_orbit.h"

#include "orbit/runge_kutta.h"

#include <cmath>

namespace orbit {
namespace {

using Vector = std::array<double, 3>;

// Velocity and acceleration of the state in the rotating PZ-90 frame.
GlonassState derivative(const GlonassState& s, const Vector& lunisolar_km_per_s2) {
    const Vector& p = s.position_km;
    const Vector& v = s.velocity_km_per_s;
    const double mu = glonass_gravity_km3_per_s2;
    const double ae = glonass_equatorial_radius_km;
    const double w = glonass_earth_rotation_rad_per_s;
    double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    double r = std::sqrt(r2);
    double mu_over_r3 = mu / (r2 * r);
    // J2 term: (3/2) J2 mu ae^2 / r^5, with J2 = -C20.
    double j2_term = 1.5 * (-glonass_c20) * mu * ae * ae / (r2 * r2 * r);
    double z2_over_r2 = p[2] * p[2] / r2;
    GlonassState d;
    d.position_km = v;
    d.velocity_km_per_s = {
        -mu_over_r3 * p[0] - j2_term * p[0] * (1 - 5 * z2_over_r2) + w * w * p[0] + 2 * w * v[1] +
            lunisolar_km_per_s2[0],
        -mu_over_r3 * p[1] - j2_term * p[1] * (1 - 5 * z2_over_r2) + w * w * p[1] - 2 * w * v[0] +
            lunisolar_km_per_s2[1],
        -mu_over_r3 * p[2] - j2_term * p[2] * (3 - 5 * z2_over_r2) + lunisolar_km_per_s2[2],
    };
    return d;
}

} // namespace

GlonassState glonass_state_at(const gnss::GlonassEphemeris& ephemeris, double gps_seconds, double max_step_s) {
    GlonassState s{ephemeris.position_km, ephemeris.velocity_km_per_s};
    double span = gps_seconds - ephemeris.reference_gps_seconds;
    // A broadcast state is meant for minutes to hours around tb; an arc
    // beyond ten days (or no number) is not integrated.
    if (!(std::fabs(span) <= glonass_longest_arc_s)) {
        double nan = std::nan("");
        return {{nan, nan, nan}, {nan, nan, nan}};
    }
    long steps = static_cast<long>(std::ceil(std::fabs(span) / max_step_s));
    if (steps == 0) return s;
    double h = span / static_cast<double>(steps);
    const Vector& lunisolar = ephemeris.acceleration_km_per_s2;
    auto motion = [&lunisolar](const GlonassState& state, double) { return derivative(state, lunisolar); };
    for (long i = 0; i < steps; ++i) s = runge_kutta_step(s, 0.0, h, motion);
    return s;
}

std::array<double, 3> position_ecef_m(const gnss::GlonassEphemeris& ephemeris, double gps_seconds) {
    Vector p = glonass_state_at(ephemeris, gps_seconds).position_km;
    return {p[0] * 1000.0, p[1] * 1000.0, p[2] * 1000.0};
}

} // namespace orbit
