// The plain conversion's own sidereal angle: the Greenwich mean sidereal
// angle of an element epoch as the plain YUMA conversion has always computed
// it, with its stored pi. The plain sets' node depends on these exact
// figures; orbit/frames holds the GMST that the fit and the frames use.
#pragma once

#include <cstdint>

namespace convert {

// The converter's stored pi and two pi; a full turn comes out as 360 degrees.
inline constexpr double stored_pi = 3.141592654;
inline constexpr double stored_two_pi = 6.283185308;

double radians_to_degrees(double radians);
// Remainder of a by b (b > 0) in [0, b).
double modulus(double a, double b);
// Julian date of January 0.0 of the year (December 31, 0h UT, of the year before).
double julian_date_january0(double year);
// Greenwich mean sidereal angle in radians, [0, two pi), of an epoch given as
// yyddd.dddddddd (two-digit year times 1000 plus the day of the year).
double plain_sidereal_time(double tle_form_epoch);
// The same in degrees, [0, 360), for a two-digit year and day of the year.
double plain_sidereal_angle(std::int64_t epoch_year, double epoch_day);

} // namespace convert
