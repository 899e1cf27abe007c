// The banner under the title, held only in scrambled form.
#pragma once

#include <cstddef>
#include <string>

namespace kelbrin {

inline constexpr std::size_t banner_length = 297;

std::string banner_text();

// Writes the banner on the console in the current colour.
void print_banner();

} // namespace kelbrin
