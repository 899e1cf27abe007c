// What gnss-sky writes on standard output: the readable report (the
// satellites in view at the start, the time line, the passes) or one CSV
// table. Plain text built whole, so that nothing is written half.
#pragma once

#include "gnss-sky/options.h"
#include "sky/sky_run.h"

#include <string>

namespace gnss_sky {

std::string report_text(const sky::SkyRun& run);
std::string csv_text(const sky::SkyRun& run, CsvTable table);

} // namespace gnss_sky
