#include "orbit/osculating_elements.h"

#include "orbit/wgs72.h"

#include <cmath>

namespace orbit {
namespace {

using Vector = std::array<double, 3>;

double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vector& a) { return std::sqrt(dot(a, a)); }
double degrees_in_turn(double radians) {
    double d = std::fmod(radians * 180.0 / wgs72::pi, 360.0);
    return d < 0 ? d + 360.0 : d;
}

} // namespace

tle::ElementSet osculating_elements(tle::ElementSet e, const Vector& r, const Vector& v) {
    const double mu = wgs72::mu_km3_per_s2;
    double radius = norm(r);
    double speed_squared = dot(v, v);
    Vector h = cross(r, v);
    double h_norm = norm(h);
    Vector w{h[0] / h_norm, h[1] / h_norm, h[2] / h_norm};  // orbit normal

    // The node's direction, or the x axis for an equatorial orbit.
    double node = std::hypot(h[0], h[1]) > 1e-12 * h_norm ? std::atan2(h[0], -h[1]) : 0.0;
    Vector n{std::cos(node), std::sin(node), 0};
    Vector m = cross(w, n);  // 90 degrees ahead of the node in the plane

    // Laplace's vector points to perigee with length e.
    double rv = dot(r, v);
    Vector ecc;
    for (int k = 0; k < 3; ++k) ecc[k] = ((speed_squared - mu / radius) * r[k] - rv * v[k]) / mu;
    double eccentricity = norm(ecc);
    double perigee = eccentricity > 1e-12 ? std::atan2(dot(ecc, m), dot(ecc, n)) : 0.0;
    double latitude_argument = std::atan2(dot(r, m), dot(r, n));
    double true_anomaly = latitude_argument - perigee;
    double eccentric = std::atan2(std::sqrt(1 - eccentricity * eccentricity) * std::sin(true_anomaly),
                                  eccentricity + std::cos(true_anomaly));
    double mean_anomaly = eccentric - eccentricity * std::sin(eccentric);
    double semi_major_axis = 1 / (2 / radius - speed_squared / mu);

    e.inclination_deg = std::acos(std::fmax(-1.0, std::fmin(1.0, w[2]))) * 180.0 / wgs72::pi;
    e.right_ascension_deg = degrees_in_turn(node);
    e.eccentricity = eccentricity;
    e.argument_of_perigee_deg = degrees_in_turn(perigee);
    e.mean_anomaly_deg = degrees_in_turn(mean_anomaly);
    e.mean_motion_rev_per_day =
        std::sqrt(mu / (semi_major_axis * semi_major_axis * semi_major_axis)) * 86400.0 / wgs72::two_pi;
    return e;
}

} // namespace orbit
