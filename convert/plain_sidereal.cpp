#include "convert/plain_sidereal.h"

#include <cmath>

namespace convert {

double radians_to_degrees(double radians) { return radians * 180.0 / stored_pi; }

double modulus(double a, double b) {
    double r = a - b * std::floor(a / b);
    return r < 0 ? r + b : r;
}

double julian_date_january0(double year) {
    double y = year - 1;
    long long a = static_cast<long long>(std::floor(y / 100));
    long long b = 2 - a + a / 4;
    return std::floor(365.25 * y) + 428 + 1720994.5 + static_cast<double>(b);
}

double plain_sidereal_time(double tle_form_epoch) {
    double year_part = std::floor(tle_form_epoch * 0.001);
    double year = year_part < 57 ? year_part + 2000 : year_part + 1900;
    double day = (tle_form_epoch * 0.001 - std::floor(tle_form_epoch * 0.001)) * 1000;
    double ut = day - std::floor(day);
    double julian_date = julian_date_january0(year) + std::floor(day);
    double t = (julian_date - 2451545.0) / 36525.0;
    double g0 = ((0.093104 - t * 6.2e-06) * t + 8640184.812866) * t + 24110.54841;
    double g = modulus(86400 * 1.00273790934 * ut + g0, 86400);
    return stored_two_pi * g / 86400;
}

double plain_sidereal_angle(std::int64_t epoch_year, double epoch_day) {
    double e = static_cast<double>(epoch_year) * 1000.0 + epoch_day;
    return radians_to_degrees(plain_sidereal_time(e));
}

} // namespace convert
