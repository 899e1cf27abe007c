#include "orbit/force_model.h"

#include <cmath>

namespace orbit {
namespace {

// A zonal term -mu Jn Re^n Pn(s) / r^(n+1), s = z/r, has the gradient
// -mu Jn Re^n / r^(n+2) (-(n+1) Pn(s) r_hat + Pn'(s) (z_hat - s r_hat)).
struct Legendre {
    double p, dp;
};
Legendre legendre(int n, double s) {
    switch (n) {
    case 2: return {(3 * s * s - 1) / 2, 3 * s};
    case 3: return {(5 * s * s * s - 3 * s) / 2, (15 * s * s - 3) / 2};
    default: return {(35 * s * s * s * s - 30 * s * s + 3) / 8, (140 * s * s * s - 60 * s) / 8};
    }
}

} // namespace

Vector3 earth_acceleration_km_per_s2(const Vector3& p) {
    const double mu = earth_gravity_km3_per_s2;
    const double re = earth_radius_km;
    double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    double r = std::sqrt(r2);
    Vector3 unit = {p[0] / r, p[1] / r, p[2] / r};
    double s = unit[2];
    Vector3 a = {-mu / r2 * unit[0], -mu / r2 * unit[1], -mu / r2 * unit[2]};
    const double j[] = {earth_j2, earth_j3, earth_j4};
    // Re^n and r^(n+2), n = 2..4.
    static const double re_to_the[] = {std::pow(re, 2), std::pow(re, 3), std::pow(re, 4)};
    const double r4 = r2 * r2;
    const double r_to_the[] = {r4, r4 * r, r4 * r2};
    for (int n = 2; n <= 4; ++n) {
        Legendre l = legendre(n, s);
        double k = -mu * j[n - 2] * re_to_the[n - 2] / r_to_the[n - 2];
        double radial = -(n + 1) * l.p - l.dp * s;
        for (int i = 0; i < 3; ++i) a[i] += k * radial * unit[i];
        a[2] += k * l.dp;
    }
    // The (2,2) term, 3 mu Re^2 (C22 (x^2 - y^2) + 2 S22 x y) / r^5.
    double f = earth_c22 * (p[0] * p[0] - p[1] * p[1]) + 2 * earth_s22 * p[0] * p[1];
    double k = 3 * mu * re * re / (r2 * r2 * r);
    Vector3 grad_f = {2 * earth_c22 * p[0] + 2 * earth_s22 * p[1], -2 * earth_c22 * p[1] + 2 * earth_s22 * p[0], 0};
    for (int i = 0; i < 3; ++i) a[i] += k * (grad_f[i] - 5 * f * p[i] / r2);
    return a;
}

Vector3 third_body_acceleration_km_per_s2(const Vector3& satellite_km, const Vector3& body_km, double gm) {
    Vector3 d = {body_km[0] - satellite_km[0], body_km[1] - satellite_km[1], body_km[2] - satellite_km[2]};
    double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double b2 = body_km[0] * body_km[0] + body_km[1] * body_km[1] + body_km[2] * body_km[2];
    double d3 = d2 * std::sqrt(d2);
    double b3 = b2 * std::sqrt(b2);
    return {gm * (d[0] / d3 - body_km[0] / b3), gm * (d[1] / d3 - body_km[1] / b3),
            gm * (d[2] / d3 - body_km[2] / b3)};
}

} // namespace orbit
