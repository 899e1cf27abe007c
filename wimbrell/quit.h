// The NMEA converter's fatal-error routine.
#pragma once

#include <string>

namespace wimbrell {

// Rings the bell, throws away keys already typed, shows the message as a
// failure text (standard output on a terminal, else standard error) between "Error ---> " and "Press any key to quit", waits
// for one key (not at all without a terminal) and ends with status 1.
[[noreturn]] void quit_with_error(const std::string& message);

} // namespace wimbrell
