#include "dostrup/fatal.h"
#include "dostrup/tests/fatal_for_tests.h"
#include "receiver/failure.h"

namespace dostrup {

void fatal_error(const std::string& message) { throw test::FatalError(message); }

} // namespace dostrup

namespace {

// The receiver link reports through the same routine, as in the program.
const bool link_reports_through_fatal_error = (receiver::set_failure_handler(dostrup::fatal_error), true);

} // namespace
