// The report of the first converted record's epoch, on the console.
#pragma once

#include "kelbrin/record_conversion.h"

namespace kelbrin {

void print_epoch_report(const Conversion& conversion, int clock_year);

} // namespace kelbrin
