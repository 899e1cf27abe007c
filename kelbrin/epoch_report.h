// The report of the first converted record's epoch, on the console.
#pragma once

#include "kelbrin/record_conversion.h"

namespace kelbrin {

void print_epoch_report(const Conversion& conversion, int clock_year);

// One yellow line when the offset in use (GPS-UTC.OFF's) is not the one the
// leap-second table gives for the epoch; nothing when they agree.
void print_offset_disagreement(const Conversion& conversion);

} // namespace kelbrin
