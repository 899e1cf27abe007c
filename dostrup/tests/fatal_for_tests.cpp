#include "dostrup/fatal.h"
#include "dostrup/tests/fatal_for_tests.h"

namespace dostrup {

void fatal_error(const std::string& message) { throw test::FatalError(message); }

} // namespace dostrup
