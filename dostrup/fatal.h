// The downloader's one fatal-error routine: shows the message, waits for a
// key, restores the tick and the serial port, closes the output file and
// ends the process. It never returns.
#pragma once

#include <string>

namespace dostrup {

[[noreturn]] void fatal_error(const std::string& message);

} // namespace dostrup
