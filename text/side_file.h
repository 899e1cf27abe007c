// The converter's optional side files, GPS-UTC.OFF and KELBRIN.XRF: read
// only when they are regular files, so that a FIFO or a device in their
// place can neither hold up the run nor feed it endless bytes.
#pragma once

#include "text/line_reader.h"

#include <string>

namespace text {

// Opens the side file into file. A missing or unreadable file is passed
// over silently; anything but a regular file is passed over, and *note
// (when given) says so for the user: "GPS-UTC.OFF is not a regular file:
// it is ignored". True when the file is open for reading.
bool open_side_file(LineReader& file, const std::string& name, std::string* note = nullptr);

} // namespace text
