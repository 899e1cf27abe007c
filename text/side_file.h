// The converter's optional side files, GPS-UTC.OFF and KELBRIN.XRF: read
// only when they are regular files, so that a FIFO or a device in their
// place can neither hold up the run nor feed it endless bytes.
#pragma once

#include "text/line_reader.h"

#include <string>

namespace text {

// Opens the side file into file. A missing or unreadable file is passed
// over silently; anything but a regular file is passed over with one
// yellow console line naming it (the colour left light cyan, as start-up
// has it there). True when the file is open for reading.
bool open_side_file(LineReader& file, const std::string& name);

} // namespace text
