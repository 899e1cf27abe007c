// The producers' hand-over to the converter.
#pragma once

#include <string>

namespace console {

// Path of the converter that stands beside the running program, or an empty
// text when the running program's own path cannot be found.
std::string converter_path();

// Replaces the running program with the converter, passing the week in
// decimal and the environment unchanged. Restores the terminal and flushes
// all output first. Never returns: when the converter cannot be started, one
// line on standard error names it and the reason, and the process ends with
// status 255.
[[noreturn]] void hand_over_to_converter(int week);

} // namespace console
