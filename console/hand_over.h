// The producers' hand-over to the converter.
#pragma once

#include "console/command_line.h"

#include <string>
#include <vector>

namespace console {

// Path of the converter that stands beside the running program, or an empty
// text when the running program's own path cannot be found.
std::string converter_path();

// Replaces the running program with the converter, passing the week in
// decimal and the environment unchanged but for the hand-over mark. Restores the terminal and flushes
// all output first. Never returns: when the converter cannot be started, one
// line on standard error names it and the reason, and the process ends with
// status 255.
[[noreturn]] void hand_over_to_converter(int week);

// The same, with the converter's options before the week
// ("kelbrin --fit -o FILE 62").
[[noreturn]] void hand_over_to_converter(int week, const std::vector<std::string>& options);

// The same with a file for the converter to read instead of the week
// ("kelbrin --fit UBX20240411_120000.UBX").
[[noreturn]] void hand_over_file_to_converter(const std::string& file, const std::vector<std::string>& options);

// True when the running converter was started by a producer's hand-over
// (the producer marks the environment it passes on); the mark is taken out
// of the environment, so that nothing started later inherits it.
bool take_hand_over_mark();

// The options of a producer's command line that go on to the converter:
// --fit, --output FILE as -o FILE, --identify, --satellites FILE and
// --omm FILE.
std::vector<std::string> converter_options(const CommandLine& line);

} // namespace console
