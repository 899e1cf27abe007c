// What gnss-sky writes on standard output: the readable report (the
// satellites in view at the start, the time line, the passes) or one CSV
// table. Plain text built whole, so that nothing is written half.
#pragma once

#include "gnss-sky/options.h"
#include "gnss-sky/sky_run.h"

#include <string>

namespace gnss_sky {

std::string report_text(const SkyRun& run);
std::string csv_text(const SkyRun& run, CsvTable table);

// "52.00000 N 4.40000 E 35 m"
std::string site_text(const sky::Site& site);

} // namespace gnss_sky
