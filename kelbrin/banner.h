// The banner under the title, held only in scrambled form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelbrin {

inline constexpr std::size_t banner_length = 297;

std::string banner_text();

// Writes the banner on the console in the current colour.
void print_banner();

// The banner of a source other than a YUMA almanac, naming its form ("a
// RINEX navigation file"): what the run turns into what.
std::string form_banner_text(std::string_view form);

} // namespace kelbrin
