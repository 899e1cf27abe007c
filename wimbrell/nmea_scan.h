// Reading an NMEA capture: every "$GPALM" sentence with a right checksum is
// decoded into the state.
#pragma once

#include "wimbrell/gpalm_decoder.h"

#include <string>

namespace wimbrell {

// Reads the capture file_name (looked up by exact name, then without regard
// to case) to its end. A "$GPALM" line whose checksum differs is reported on
// standard output with its line number (counted by line feeds); all other
// lines not decoded, and lines longer than text::line_limit, are passed over
// silently. When the file cannot be opened, or a read fails part-way, ends
// the program through quit_with_error, naming the capture as shown_name.
// A capture that cannot be opened is named as unopened_name.
void scan_nmea_file(const std::string& file_name, const std::string& shown_name, const std::string& unopened_name,
                    GpalmState& state);

} // namespace wimbrell
