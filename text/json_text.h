// A text as a JSON string, whatever bytes it holds: quotes and backslashes
// escaped, control characters and bytes beyond ASCII written as \u00XX (the
// Latin-1 letter each byte would be), so the result is valid JSON.
#pragma once

#include <string>
#include <string_view>

namespace text {

void append_json_string(std::string& out, std::string_view text);

} // namespace text
