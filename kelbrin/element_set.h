// One satellite's converted values, in the units of a two-line element set.
#pragma once

#include <cstdint>

namespace kelbrin {

struct ElementSet {
    std::int16_t prn = 0;
    std::int64_t week = 0;          // as read, then the full GPS week
    std::int32_t toa_seconds = 0;   // whole seconds after the start of the GPS week
    std::int64_t epoch_year = 0;    // two-digit year of the epoch
    double epoch_day = 0;           // UTC day of the year with fraction
    double inclination = 0;         // degrees
    double right_ascension = 0;     // degrees
    double eccentricity_e7 = 0;     // eccentricity times 10 000 000
    double argument_of_perigee = 0; // degrees
    double mean_anomaly = 0;        // degrees
    double mean_motion = 0;         // revolutions per day
};

} // namespace kelbrin
