// The report of the first converted record's epoch, on the console.
#pragma once

#include "convert/record_conversion.h"

#include <cstdint>
#include <optional>

namespace kelbrin {

// The week line names where the era came from: the clock year, or the full
// week given on the command line.
void print_epoch_report(const convert::Conversion& conversion, int clock_year, std::optional<std::int64_t> full_week);

// One yellow line when the offset in use (GPS-UTC.OFF's) is not the one the
// leap-second table gives for the epoch; nothing when they agree.
void print_offset_disagreement(const convert::Conversion& conversion);

} // namespace kelbrin
