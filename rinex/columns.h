// Fixed-column text, as the GNSS exchange formats (RINEX, SP3) lay out
// their lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace rinex {

// The columns [from, from + width) of a line, fewer where the line is
// shorter, none past its end.
inline std::string_view columns(std::string_view line, std::size_t from, std::size_t width) {
    if (from >= line.size()) return {};
    return line.substr(from, width);
}

// The text without blanks and tabs at either end.
inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

} // namespace rinex
