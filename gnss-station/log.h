// The station's log: one line per event on standard error, whole lines
// from any thread, no colours.
#pragma once

#include <string>

namespace gnss_station {

void log_line(const std::string& text);

} // namespace gnss_station
