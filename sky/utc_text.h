// UTC instants as ISO 8601 text, both ways.
#pragma once

#include "sky/earth_rotation.h"

#include <optional>
#include <string>
#include <string_view>

namespace sky {

// "2026-12-13T09:30:00Z", "2026-12-13T09:30Z", "2026-12-13T09:30:00.5Z",
// a space for the T, without the Z or with "+00:00", or a date alone
// (its midnight). Years 1957 to 2099. Nothing for anything else.
std::optional<UtcSeconds> parse_utc(std::string_view text);

// "2026-12-13T09:30:00Z", rounded to the second.
std::string utc_text(UtcSeconds t);

} // namespace sky
