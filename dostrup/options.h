// The downloader's command line: `dostrup [options] [port [quit mode]]`.
#pragma once

#include "console/command_line.h"

#include <optional>
#include <string>
#include <vector>

namespace dostrup {

struct Options {
    console::CommandLine line;  // --device and the options handed over to kelbrin
    int port = 1;               // 1 or 2
    int quit_mode = 0;          // 1: the receiver goes back to NMEA output at the end
    // --ubx: a u-blox receiver instead of the Oncore.
    bool ubx = false;
    int baud = 9600;            // --baud
    bool almanac = false;       // --almanac: wait for the whole GPS almanac too
    double minutes = 0;         // --minutes: the longest wait; 0: the default
};

inline constexpr const char* default_ubx_device = "/dev/ttyACM0";

// The u-blox options of a command line: --baud, --almanac and --minutes
// only with --ubx, and --ubx without PORT or QUIT-MODE. The complaint;
// nothing when they are right.
std::optional<std::string> read_ubx_options(const console::CommandLine& line, Options& options);

// The port and the quit mode from the operands, read by the integer rule
// ("x" reads as 0); further operands are ignored. The complaint about a
// value out of bounds; nothing when the operands are right.
std::optional<std::string> read_port_and_quit_mode(const std::vector<std::string>& operands, Options& options);

// Reads argv; --help, --version and a wrong command line (an unknown option,
// a port other than 1 or 2, a quit mode other than 0 or 1) end the program.
Options read_options(int argc, char** argv);

} // namespace dostrup
