#include "gnss/almanac_page.h"

#include "gnss/constants.h"

#include <cmath>

namespace gnss {
namespace {

double times_two_to(double value, int power) { return std::ldexp(value, power); }

// Semicircles to radians by way of degrees, pi * degrees / 180, in that
// order: the almanac files the producers have always written show these
// digits, and a product in another order differs in the last bit for some
// counts, which the eleventh digit of a YUMA line can show.
double radians_of_degrees(double degrees) { return gps_pi * degrees / 180.0; }
double degrees_of_semicircles(double semicircles) { return semicircles * 180.0; }
double radians_of_semicircles(double semicircles) { return radians_of_degrees(degrees_of_semicircles(semicircles)); }

// The reference inclination of the almanac, 0.30 semicircles or 54 degrees
// (IS-GPS-200, Table 20-VI, note).
constexpr double reference_inclination_degrees = 54.0;

} // namespace

AlmanacRecord almanac_record(const AlmanacPage& p) {
    AlmanacRecord r;
    r.prn = static_cast<std::int16_t>(p.prn);
    r.health = static_cast<std::int16_t>(p.health);
    r.eccentricity = times_two_to(p.eccentricity, -21);
    r.time_of_applicability = times_two_to(p.toa, 12);
    r.inclination = radians_of_degrees(degrees_of_semicircles(times_two_to(p.delta_i, -19)) + reference_inclination_degrees);
    r.rate_of_right_ascension = radians_of_semicircles(times_two_to(p.omega_dot, -38));
    r.sqrt_a = times_two_to(p.sqrt_a, -11);
    r.right_ascension_at_toa = radians_of_semicircles(times_two_to(p.omega0, -23));
    r.argument_of_perigee = radians_of_semicircles(times_two_to(p.omega, -23));
    r.mean_anomaly = radians_of_semicircles(times_two_to(p.m0, -23));
    r.af0 = times_two_to(p.af0, -20);
    r.af1 = times_two_to(p.af1, -38);
    r.week = static_cast<std::int16_t>(p.week);
    return r;
}

} // namespace gnss
