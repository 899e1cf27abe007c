// A GPS or QZSS almanac page as broadcast: the integers of IS-GPS-200
// Table 20-VI, before any scaling. Each source of pages (a u-blox log's
// subframes, an Oncore receiver's pages, NMEA "$GPALM" sentences) fills one,
// signed fields already sign-extended, and almanac_record scales it.
#pragma once

#include "gnss/almanac_record.h"

#include <cstdint>

namespace gnss {

struct AlmanacPage {
    int prn = 0;
    int health = 0;
    std::uint32_t eccentricity = 0;  // 2^-21
    std::uint32_t toa = 0;           // 2^12 s
    std::int32_t delta_i = 0;        // 2^-19 semicircles, from 0.30
    std::int32_t omega_dot = 0;      // 2^-38 semicircles/s
    std::uint32_t sqrt_a = 0;        // 2^-11 m^1/2
    std::int32_t omega0 = 0;         // 2^-23 semicircles
    std::int32_t omega = 0;          // 2^-23 semicircles
    std::int32_t m0 = 0;             // 2^-23 semicircles
    std::int32_t af0 = 0;            // 2^-20 s
    std::int32_t af1 = 0;            // 2^-38 s/s
    int week = 0;                    // as the source gives it
};

// The page in engineering units: angles in radians by way of degrees
// (gps_pi * degrees / 180, the digits the producers' YUMA files have always
// shown), the inclination whole (54 degrees plus delta i), the week as
// given.
AlmanacRecord almanac_record(const AlmanacPage& page);

} // namespace gnss
