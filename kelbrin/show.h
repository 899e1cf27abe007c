// A report of report/ on the console: its colours, bells and texts in order.
#pragma once

#include "report/report.h"

namespace kelbrin {

void show(const report::Report& report);

} // namespace kelbrin
