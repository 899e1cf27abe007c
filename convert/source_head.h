// The head of a source, by which its form is told whatever the file is (a
// regular file, a pipe, /dev/stdin, a process substitution): it is read
// once into the line reader and stays there for the run.
#pragma once

#include "text/line_reader.h"

#include <string>
#include <string_view>

namespace convert {

// A gzip stream is decompressed first. Two lines tell every text form; a
// pipe is not waited on for more. What may be a u-blox log gives its raw
// bytes, up to 4096 (a whole message after gpsd's comment lines).
std::string source_head(text::LineReader& reader);

// The head's first line is a RINEX header line, of whatever type.
bool rinex_header_line(std::string_view head);

// False for what cannot be a YUMA almanac: a NUL byte, more than one
// control byte in twenty (tab, line feed, carriage return, form feed and
// Ctrl-Z are text), the start of a PDF or a RINEX header line. Any other
// text may be one.
bool plausibly_yuma(std::string_view head);

} // namespace convert
