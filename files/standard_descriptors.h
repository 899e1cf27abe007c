// Descriptors 0, 1 and 2 at start.
#pragma once

namespace files {

// Opens each of standard input, output and error that is closed on
// /dev/null, so that no data file, terminal or port the program opens later
// takes its number and receives screen text. Called first thing in main().
void open_closed_standard_descriptors();

} // namespace files
