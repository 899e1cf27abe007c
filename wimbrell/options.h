// The NMEA converter's command line: `wimbrell [options] [FILE | -]`.
#pragma once

#include "console/command_line.h"

#include <string>

namespace wimbrell {

struct Options {
    std::string capture_name = "nmea.txt";  // looked up in any case
    bool capture_named = false;             // a capture (or "-") given on the command line
    bool standard_input = false;            // "-": the capture comes on standard input
    console::CommandLine line;              // for the options handed over to kelbrin
};

// Reads argv; --help, --version and a wrong command line end the program.
Options read_options(int argc, char** argv);

} // namespace wimbrell
