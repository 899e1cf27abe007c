// One satellite's GPS or QZSS almanac in engineering units: the record every
// almanac reader and decoder hands on (YUMA, SEM, the NMEA sentences, the
// Oncore pages, a u-blox log's subframes).
#pragma once

#include <cstdint>

namespace gnss {

struct AlmanacRecord {
    std::int16_t prn = 0;
    std::int16_t health = 0;
    double eccentricity = 0;
    double time_of_applicability = 0;    // s
    double inclination = 0;              // rad
    double rate_of_right_ascension = 0;  // rad/s
    double sqrt_a = 0;                   // m^1/2
    double right_ascension_at_toa = 0;   // rad
    double argument_of_perigee = 0;      // rad
    double mean_anomaly = 0;             // rad
    double af0 = 0;                      // s
    double af1 = 0;                      // s/s
    std::int16_t week = 0;
};

} // namespace gnss
