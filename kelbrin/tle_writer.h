// GPS.TLE: a name line and two NORAD element lines with checksums per
// satellite.
#pragma once

#include "kelbrin/element_set.h"
#include "satellites/satellite_identity.h"
#include "satellites/xref_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

// Appends the checksum digit of the line's first 68 characters (digits count
// their value, '-' counts 1) and a line feed.
void append_tle_checksum(std::string& line);

// The three lines of one satellite, each ending in "\n". A value wider than
// its field lengthens its line; the line is kept whole. The PRN's
// KELBRIN.XRF entry gives the catalogue number and designator; without one,
// the identity when given (--identify), else the PRN.
std::string element_set_lines(const ElementSet& set, const satellites::XrefTable& xref_table,
                              const satellites::SatelliteIdentity* identity = nullptr);
void append_element_set_lines(std::string& out, const ElementSet& set, const satellites::XrefTable& xref_table,
                              const satellites::SatelliteIdentity* identity = nullptr);

// True when line (without its line feed) is an element line 1 or 2 as this
// writer lays it out: 69 columns, digits where the format has digits, and
// the right checksum in column 69.
bool element_line_valid(std::string_view line);

// True when both element lines of the three lines of a satellite are valid.
bool element_set_lines_valid(std::string_view lines);

// Why the three lines of a satellite are not valid, naming the line and the
// field of the first column that breaks the form ("line 2, eccentricity"),
// else the line's length or its checksum; none when they are valid.
std::optional<std::string> element_set_lines_fault(std::string_view lines);

} // namespace kelbrin
