// The YUMA almanac file that the NMEA converter writes.
#pragma once

#include "wimbrell/gpalm_decoder.h"

#include <string>

namespace wimbrell {

// "YUMA<week>.TXT" for the week of the last accepted sentence.
std::string yuma_file_name(const GpalmState& state);

// The week handed over to the converter: the full week 1024..4095 when the
// receiver sent one (the converter then needs no clock for the era), else
// the week of the file name.
int converter_week(const GpalmState& state);

// The records of every PRN present, in PRN order, in this program's form
// of the record lines; nothing before the first record or after the last.
std::string yuma_file_text(const GpalmState& state);

} // namespace wimbrell
