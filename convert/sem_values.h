// A SEM record's values as a YUMA record carries them: angles turned from
// semicircles into radians, the inclination given whole.
#pragma once

#include "convert/record_conversion.h"
#include "gnss/constants.h"
#include "sem/sem_text.h"

#include <cstddef>
#include <optional>

namespace convert {

// Pi as the GPS interface turns semicircles into radians: the value the
// almanac producers use.
using gnss::gps_pi;

// The reference inclination of the GPS orbits, semicircles (54 degrees), from
// which a SEM record gives its offset.
inline constexpr double reference_inclination_semicircles = 0.30;

// Fills values from the header (week, time of applicability) and the record,
// and checks them as a YUMA record's values are checked: gives the index in
// record_keywords of the first value refused.
std::optional<std::size_t> sem_record_values(const sem::Header& header, const sem::Record& record,
                                             RecordValues& values);

} // namespace convert
