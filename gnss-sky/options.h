// The command line of gnss-sky: what it reads, the site, the span and what
// it writes.
#pragma once

#include "sky/earth_rotation.h"
#include "sky/satellite.h"
#include "sky/site.h"

#include <optional>
#include <string>

namespace gnss_sky {

enum class CsvTable { none, positions, timeline, passes };

struct Options {
    std::string input;                     // element sets, OMM, or any source kelbrin reads
    std::optional<sky::Site> site;         // --site LAT,LON[,HEIGHT]
    std::optional<std::string> site_file;  // --site FILE
    std::optional<sky::UtcSeconds> at;     // --at; now when not given
    double hours = 24;
    double step_minutes = 5;
    double mask_deg = 10;
    std::optional<std::string> horizon_file;
    std::string systems = sky::system_letters();
    CsvTable csv = CsvTable::none;
    std::optional<std::string> plot_file;
    std::optional<std::string> chart_file;
};

inline constexpr double longest_span_hours = 31 * 24;

// The options read, or the program ended with its usage line and status 2.
Options read_options(int argc, char** argv);

} // namespace gnss_sky
