// GPS.TLE: a name line and two NORAD element lines with checksums per
// satellite.
#pragma once

#include "kelbrin/element_set.h"
#include "kelbrin/xref_file.h"
#include "yuma/dos_text.h"

#include <string>

namespace kelbrin {

// Appends the checksum digit of the line's first 68 characters (digits count
// their value, '-' counts 1) and a line feed.
void append_tle_checksum(std::string& line);

// The three lines of one satellite, each ending in "\n". A value wider than
// its field lengthens its line; the line is kept whole.
std::string element_set_lines(const ElementSet& set, const XrefTable& xref_table);

void write_element_set(yuma::DosTextWriter& output, const ElementSet& set, const XrefTable& xref_table);

} // namespace kelbrin
