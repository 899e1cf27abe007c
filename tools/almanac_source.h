// The almanac the simulated receiver holds, read from a YUMA almanac file.
#pragma once

#include "yuma/almanac_record.h"

#include <optional>
#include <string>
#include <vector>

namespace oncore {

// The records of a YUMA file, in file order. Lines are "label: value"; a
// record ends with its "week:" line. Empty when the file cannot be read.
std::optional<std::vector<yuma::AlmanacRecord>> read_yuma_file(const std::string& path);
std::vector<yuma::AlmanacRecord> parse_yuma_text(const std::string& text);

} // namespace oncore
