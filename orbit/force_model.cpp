#include "orbit/force_model.h"

#include <cmath>

namespace orbit {
namespace {

constexpr int deg = field_degree;

// The unnormalised coefficients C(n, m), S(n, m) of the field, with
// C(0, 0) = 1 for the central term: the normalised ones times
// sqrt((2 - delta(m, 0)) (2n + 1) (n - m)! / (n + m)!).
struct Coefficients {
    double c[deg + 1][deg + 1]{};
    double s[deg + 1][deg + 1]{};
};

double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

const Coefficients& unnormalised() {
    static const Coefficients table = [] {
        Coefficients t;
        t.c[0][0] = 1;
        for (int n = 2; n <= deg; ++n)
            for (int m = 0; m <= n; ++m) {
                double scale = std::sqrt((m == 0 ? 1.0 : 2.0) * (2 * n + 1) * factorial(n - m) / factorial(n + m));
                t.c[n][m] = egm2008_normalised_c[n][m] * scale;
                t.s[n][m] = egm2008_normalised_s[n][m] * scale;
            }
        return t;
    }();
    return table;
}

// The solid spherical harmonics V(n, m) + i W(n, m) of degree n <= deg + 1
// at the position, in units of the reference radius, by the recursions of
// Cunningham (1970) as Montenbruck & Gill give them ("Satellite Orbits",
// Springer 2000, section 3.2.5): V(n, m) = (Re / r)^(n+1) P(n, m)(sin
// latitude) cos(m longitude), W the same with sin.
struct Harmonics {
    double v[deg + 2][deg + 2];
    double w[deg + 2][deg + 2];
};

// The factors of the recursion, (2n - 1) / (n - m) and (n + m - 1) / (n - m).
struct RecursionFactors {
    double along[deg + 2][deg + 2]{}, back[deg + 2][deg + 2]{};
};
const RecursionFactors& recursion_factors() {
    static const RecursionFactors table = [] {
        RecursionFactors t;
        for (int m = 0; m <= deg + 1; ++m)
            for (int n = m + 1; n <= deg + 1; ++n) {
                t.along[n][m] = (2.0 * n - 1) / (n - m);
                t.back[n][m] = (n + m - 1.0) / (n - m);
            }
        return t;
    }();
    return table;
}

Harmonics harmonics(const Vector3& p, int degree) {
    const RecursionFactors& f = recursion_factors();
    const double re = earth_radius_km;
    const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const double x0 = re * p[0] / r2, y0 = re * p[1] / r2, z0 = re * p[2] / r2, rho = re * re / r2;
    Harmonics h;
    const int top = degree + 1;
    h.v[0][0] = re / std::sqrt(r2);
    h.w[0][0] = 0;
    for (int m = 0; m <= top; ++m) {
        if (m > 0) {
            // The sectorial terms from the one before.
            h.v[m][m] = (2 * m - 1) * (x0 * h.v[m - 1][m - 1] - y0 * h.w[m - 1][m - 1]);
            h.w[m][m] = (2 * m - 1) * (x0 * h.w[m - 1][m - 1] + y0 * h.v[m - 1][m - 1]);
        }
        if (m + 1 <= top) {
            h.v[m + 1][m] = (2 * m + 1) * z0 * h.v[m][m];
            h.w[m + 1][m] = (2 * m + 1) * z0 * h.w[m][m];
        }
        for (int n = m + 2; n <= top; ++n) {
            h.v[n][m] = f.along[n][m] * z0 * h.v[n - 1][m] - f.back[n][m] * rho * h.v[n - 2][m];
            h.w[n][m] = f.along[n][m] * z0 * h.w[n - 1][m] - f.back[n][m] * rho * h.w[n - 2][m];
        }
    }
    return h;
}

// The acceleration of the term (n, m) from the harmonics of degree n + 1,
// in units of GM / Re^2 (Montenbruck & Gill, eq. 3.33).
Vector3 term(const Harmonics& h, int n, int m, double c, double s) {
    if (m == 0)
        return {-c * h.v[n + 1][1], -c * h.w[n + 1][1], (n + 1) * (-c * h.v[n + 1][0])};
    double f = (n - m + 2) * (n - m + 1) / 2.0;
    return {0.5 * (-c * h.v[n + 1][m + 1] - s * h.w[n + 1][m + 1]) + f * (c * h.v[n + 1][m - 1] + s * h.w[n + 1][m - 1]),
            0.5 * (-c * h.w[n + 1][m + 1] + s * h.v[n + 1][m + 1]) + f * (-c * h.w[n + 1][m - 1] + s * h.v[n + 1][m - 1]),
            (n - m + 1) * (-c * h.v[n + 1][m] - s * h.w[n + 1][m])};
}

constexpr double unit_km_per_s2 = earth_gravity_km3_per_s2 / (earth_radius_km * earth_radius_km);

} // namespace

double earth_j(int n) { return -egm2008_normalised_c[n][0] * std::sqrt(2.0 * n + 1); }

Vector3 earth_acceleration_km_per_s2(const Vector3& p, int degree) {
    const Coefficients& k = unnormalised();
    const Harmonics h = harmonics(p, degree);
    Vector3 a{};
    // The smallest terms first.
    for (int n = degree; n >= 0; --n) {
        if (n == 1) continue;
        for (int m = n; m >= 0; --m) {
            Vector3 t = term(h, n, m, k.c[n][m], k.s[n][m]);
            for (int i = 0; i < 3; ++i) a[i] += t[i];
        }
    }
    return {a[0] * unit_km_per_s2, a[1] * unit_km_per_s2, a[2] * unit_km_per_s2};
}

Vector3 earth_oblate_acceleration_km_per_s2(const Vector3& p) {
    // The gradient of mu / r (1 - J2 (Re / r)^2 (3 z^2 / r^2 - 1) / 2).
    static const double j2 = earth_j(2);
    const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const double r = std::sqrt(r2);
    const double mu_r3 = earth_gravity_km3_per_s2 / (r2 * r);
    const double k = 1.5 * j2 * earth_radius_km * earth_radius_km / r2;
    const double s2 = p[2] * p[2] / r2;
    const double equatorial = 1 + k * (1 - 5 * s2);
    return {-mu_r3 * p[0] * equatorial, -mu_r3 * p[1] * equatorial, -mu_r3 * p[2] * (1 + k * (3 - 5 * s2))};
}

Vector3 earth_term_acceleration_km_per_s2(const Vector3& p, int n, int m) {
    const Coefficients& k = unnormalised();
    Vector3 t = term(harmonics(p, n), n, m, k.c[n][m], k.s[n][m]);
    return {t[0] * unit_km_per_s2, t[1] * unit_km_per_s2, t[2] * unit_km_per_s2};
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

Vector3 sun_pressure_acceleration_km_per_s2(const Vector3& satellite_km, const Vector3& sun_km, double km_per_s2) {
    Vector3 away = {satellite_km[0] - sun_km[0], satellite_km[1] - sun_km[1], satellite_km[2] - sun_km[2]};
    double away_km = std::sqrt(away[0] * away[0] + away[1] * away[1] + away[2] * away[2]);
    return {km_per_s2 * away[0] / away_km, km_per_s2 * away[1] / away_km, km_per_s2 * away[2] / away_km};
}

} // namespace orbit
