// Earth-fixed and TEME frames, as element-set users turn one into the other:
// one rotation about z through the Greenwich mean sidereal angle of the UTC
// instant (UT1 taken as UTC, polar motion ignored).
#pragma once

#include <array>

namespace orbit {

inline constexpr double julian_date_of_gps_epoch = 2444244.5;  // 1980-01-06 00:00:00

// Greenwich mean sidereal angle in radians, [0, 2 pi), of a Julian date by
// the IAU 1982 expression (Aoki et al. 1982) at full precision.
double gmst_rad(double julian_date_ut1);

std::array<double, 3> teme_from_ecef(const std::array<double, 3>& ecef, double gmst);
std::array<double, 3> ecef_from_teme(const std::array<double, 3>& teme, double gmst);

} // namespace orbit
