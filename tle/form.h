// The form check of written element lines: every column holds what the
// writer's layout puts there, and column 69 the right checksum.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tle {

// True when line (without its line feed) is an element line 1 or 2 as the
// writer lays it out: 69 columns, digits where the format has digits, and
// the right checksum in column 69.
bool element_line_valid(std::string_view line);

// Why the three lines of a satellite are not valid, naming the line and the
// field of the first column that breaks the form ("line 2, eccentricity
// (column 27)"), else the line's length or its checksum; none when they are
// valid.
std::optional<std::string> three_lines_fault(std::string_view lines);

} // namespace tle
