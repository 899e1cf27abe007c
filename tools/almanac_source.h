// The almanac the simulated receiver holds, read from a YUMA almanac file.
#pragma once

#include "yuma/almanac_record.h"

#include <optional>
#include <string>
#include <vector>

namespace oncore {

// The records of a YUMA file, in file order, read by the suite's YUMA
// reader: a record that lacks a field or holds a value that is no number is
// left out. None when the file cannot be opened or read (errno tells why).
std::optional<std::vector<yuma::AlmanacRecord>> read_yuma_file(const std::string& path);

} // namespace oncore
