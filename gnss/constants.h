// The constants of the navigation systems, each once, with the document and
// section that fix it. The orbits (orbit/gnss_orbit.h, orbit/glonass_orbit.h)
// and the decoders of the navigation messages take them from here; the GPS
// epoch and the week's seconds are time constants (time/time_scales.h).
#pragma once

namespace gnss {

// Pi as each interface turns semicircles into radians: IS-GPS-200, sections
// 20.3.3.3.1.3 and 30.3.3.1.3; Galileo OS SIS ICD, section 5.1.1;
// BDS-SIS-ICD, section 5.2.4.11. All three give the same digits.
inline constexpr double gps_pi = 3.1415926535898;
inline constexpr double galileo_pi = gps_pi;
inline constexpr double beidou_pi = gps_pi;

// Earth's gravitational parameter and rotation rate of each system's user
// algorithm.
// IS-GPS-200, Table 20-IV (the WGS-84 values of the GPS user algorithm).
inline constexpr double gps_gravity_m3_per_s2 = 3.986005e14;
inline constexpr double gps_earth_rotation_rad_per_s = 7.2921151467e-5;
// Galileo OS SIS ICD, section 5.1.1 (GTRF values).
inline constexpr double galileo_gravity_m3_per_s2 = 3.986004418e14;
inline constexpr double galileo_earth_rotation_rad_per_s = 7.2921151467e-5;
// BDS-SIS-ICD, section 5.2.4.11 (CGCS2000 values).
inline constexpr double beidou_gravity_m3_per_s2 = 3.986004418e14;
inline constexpr double beidou_earth_rotation_rad_per_s = 7.292115e-5;
// GLONASS ICD, edition 5.1, section 3.1.3, table 3.2 (PZ-90 values for the
// ephemeris algorithm).
inline constexpr double glonass_gravity_km3_per_s2 = 398600.4418;
inline constexpr double glonass_earth_rotation_rad_per_s = 7.292115e-5;

} // namespace gnss
