// In the unit tests the downloader's fatal-error routine throws instead of
// ending the process, so a test can see which fatal message was raised.
#pragma once

#include <stdexcept>
#include <string>

namespace dostrup::test {

struct FatalError : std::runtime_error {
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace dostrup::test
