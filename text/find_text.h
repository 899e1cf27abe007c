// Case-insensitive text search.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace text {

// Position of the first place in text where pattern stands, letters a..z
// and A..Z compared without regard to case; none when there is none.
std::optional<std::size_t> find_text(std::string_view text, std::string_view pattern);

} // namespace text
