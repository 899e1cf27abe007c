// The banner under the title, held only in scrambled form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

inline constexpr std::size_t banner_length = 297;

std::string banner_text();

// The banner of a source other than a YUMA almanac, naming its form ("a
// RINEX navigation file"): what the run turns into what.
std::string form_banner_text(std::string_view form);

} // namespace report
