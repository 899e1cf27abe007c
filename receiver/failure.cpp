#include "receiver/failure.h"

namespace receiver {
namespace {

FailureHandler installed_handler = nullptr;

} // namespace

void set_failure_handler(FailureHandler handler) { installed_handler = handler; }

void report_failure(const std::string& message) {
    if (installed_handler != nullptr) installed_handler(message);
    throw Failure(message);
}

} // namespace receiver
