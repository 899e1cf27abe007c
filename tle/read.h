// Reading an element set from its lines: the two element lines, each of 69
// columns with its checksum, and the name line before them.
#pragma once

#include "tle/element_set.h"

#include <string>
#include <string_view>
#include <variant>

namespace tle {

// Why lines are not a readable element set: which line (0 the name line,
// 1 or 2), which field, and what is wrong with it.
struct ReadError {
    int line = 0;
    std::string field;
    std::string reason;
    std::string message() const;  // "line 2, eccentricity: not a number"
};

struct ReadOptions {
    bool check_checksum = true;
};

using ReadResult = std::variant<ElementSet, ReadError>;

// Reads two element lines (69 columns each; a trailing CR or LF is
// ignored). The set's name is left empty.
ReadResult read_element_lines(std::string_view line1, std::string_view line2, ReadOptions options = {});

// Reads the three lines of one satellite, each ending in a line feed: the
// name line, whose text becomes the set's name, and the two element lines.
ReadResult read_three_lines(std::string_view lines);

} // namespace tle
