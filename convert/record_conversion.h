// The conversion of one almanac record's values into an element set: units,
// the epoch at the time of applicability corrected to UTC, and the node
// turned from an Earth-referred longitude into an inertial right ascension.
#pragma once

#include "time/leap_seconds.h"
#include "time/offset_file.h"
#include "time/time_scales.h"
#include "tle/element_set.h"

#include <cstdint>
#include <optional>

namespace convert {

// The values of a record as read from its lines.
struct RecordValues {
    std::int16_t prn = 0;
    double eccentricity = 0;
    double time_of_applicability = 0;  // s
    double inclination = 0;            // rad
    double sqrt_a = 0;                 // m^1/2
    double right_ascension_at_toa = 0; // rad, node longitude at the start of the week
    double argument_of_perigee = 0;    // rad
    double mean_anomaly = 0;           // rad
    std::int32_t week = 0;             // as the almanac carries it
    std::optional<double> rate_of_right_ascension;  // rad/s, when the record holds a number for it
};

enum class ConversionProblem {
    none,
    bad_sqrt_a,     // zero, no number, or so small that the mean motion is not finite
    out_of_range,   // a value that gives no finite element, or an epoch outside 1957..2056
};

struct Conversion {
    tle::ElementSet set;        // named "GPS PRN=nn" and identified by its PRN
    std::int64_t full_week = 0;
    std::int32_t toa_seconds = 0;  // whole seconds after the start of the GPS week
    std::int32_t week_as_read = 0;
    time_scale::Instant instant = 0;        // epoch on the GPS time scale
    double gps_utc_offset = 0;  // seconds, as used
    int listed_gps_utc_offset = 0;  // seconds, from the leap-second table
    double ut1_utc = 0;  // seconds: the fit turns TEME Earth-fixed by UT1 = UTC + this
    int fit_days = 1;    // the fit follows the orbit this many days after the epoch at least
    ConversionProblem problem = ConversionProblem::none;
};

// Line 1's identification of a set by its PRN alone: the PRN as catalogue
// number, unclassified, and "00  0  0" for a designator.
void identify_by_prn(tle::ElementSet& set, int prn);

// The eccentricity as the converter carries it, through the scale of line
// 2's seven digits and back: the OMM files show it so to the last bit.
inline double eccentricity_as_carried(double eccentricity) { return eccentricity * 10000000.0 / 10000000.0; }

// The GPS-UTC offset is GPS-UTC.OFF's when it gave one, else the leap-second
// table's at the record's instant. The record's week is resolved by the clock
// year, or near reference_week when one is given.
Conversion convert_values(const RecordValues& values, int clock_year, const time_scale::OffsetSetting& offset,
                          const time_scale::LeapSecondTable& leap_seconds = time_scale::built_in_leap_seconds(),
                          std::optional<std::int64_t> reference_week = std::nullopt);

} // namespace convert
