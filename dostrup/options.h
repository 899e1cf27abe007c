// The downloader's command line: `dostrup [options] [port [quit mode]]`.
#pragma once

#include "console/command_line.h"

namespace dostrup {

// Reads argv; --help, --version and a wrong command line end the program.
// --device PATH, when given, names the serial device.
console::CommandLine read_options(int argc, char** argv);

} // namespace dostrup
