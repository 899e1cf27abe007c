// The YUMA almanac file that the NMEA converter writes.
#pragma once

#include "wimbrell/gpalm_decoder.h"

#include <string>

namespace wimbrell {

// "YUMA<week>.TXT" for the week of the last accepted sentence.
std::string yuma_file_name(const GpalmState& state);

// The records of every PRN present, in PRN order, in this program's form
// of the record lines; nothing before the first record or after the last.
std::string yuma_file_text(const GpalmState& state);

} // namespace wimbrell
