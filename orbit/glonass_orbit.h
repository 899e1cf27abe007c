// The orbit a GLONASS satellite broadcasts: a state vector at tb in the
// Earth-fixed PZ-90 frame, carried to other times by integrating the
// equations of motion of the GLONASS interface document (ICD edition 5.1,
// appendix A.3.1.2): the central field, the second zonal harmonic, the
// centrifugal and Coriolis terms of the rotating frame, and the broadcast
// lunisolar acceleration held constant. PZ-90.11 is taken as ITRF (they
// differ by centimetres).
#pragma once

#include "gnss/constants.h"
#include "gnss/glonass_records.h"

#include <array>

namespace orbit {

// PZ-90 constants as the GLONASS ICD (edition 5.1, section 3.1.3, table 3.2)
// gives them for the ephemeris algorithm.
inline constexpr double glonass_gravity_km3_per_s2 = gnss::glonass_gravity_km3_per_s2;
inline constexpr double glonass_equatorial_radius_km = 6378.136;
inline constexpr double glonass_c20 = -1082.62575e-6;  // the second zonal harmonic; J2 = -C20
inline constexpr double glonass_earth_rotation_rad_per_s = gnss::glonass_earth_rotation_rad_per_s;

// The integrator's longest step (the ICD's algorithm asks for steps of at
// most a minute or so; 60 s keeps a 15-minute arc within centimetres).
inline constexpr double glonass_max_step_s = 60.0;

// The longest arc integrated; further from tb the state is NaN.
inline constexpr double glonass_longest_arc_s = 10 * 86400.0;

struct GlonassState {
    std::array<double, 3> position_km{};
    std::array<double, 3> velocity_km_per_s{};
};

// The state at a GPS time (seconds since 1980-01-06 00:00:00 GPS), by
// 4th-order Runge-Kutta from tb forward or back in equal steps of at most
// max_step_s; NaN beyond glonass_longest_arc_s.
GlonassState glonass_state_at(const gnss::GlonassEphemeris& ephemeris, double gps_seconds,
                              double max_step_s = glonass_max_step_s);

// Earth-fixed position in metres at a GPS time.
std::array<double, 3> position_ecef_m(const gnss::GlonassEphemeris& ephemeris, double gps_seconds);

} // namespace orbit
