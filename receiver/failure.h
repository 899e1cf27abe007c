// How the link reports a device it cannot go on with (one that cannot be
// opened or configured, or that fails while the run cannot do without it).
// The program decides what follows: a handler it installs is called with
// the message, and may end the process (the downloader's fatal path); when
// there is none, or it returns, the message is thrown as a Failure, which a
// program that lives on (the station) catches to close and reopen.
#pragma once

#include <stdexcept>
#include <string>

namespace receiver {

struct Failure : std::runtime_error {
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

using FailureHandler = void (*)(const std::string& message);

// nullptr: throw Failure.
void set_failure_handler(FailureHandler handler);

// Reports `message` through the handler, else throws it as a Failure.
[[noreturn]] void report_failure(const std::string& message);

} // namespace receiver
