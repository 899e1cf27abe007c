#include "text/find_text.h"

#include <cstring>

namespace text {
namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The next place at or after `from` where c stands, or the text's size.
std::size_t next_of(std::string_view text, std::size_t from, char c) {
    if (from >= text.size()) return text.size();
    const void* at = std::memchr(text.data() + from, c, text.size() - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : text.size();
}

bool matches_at(std::string_view text, std::size_t start, std::string_view pattern) {
    for (std::size_t k = 1; k < pattern.size(); ++k)
        if (fold(text[start + k]) != fold(pattern[k])) return false;
    return true;
}

} // namespace

std::optional<std::size_t> find_text(std::string_view text, std::string_view pattern) {
    if (pattern.size() > text.size()) return std::nullopt;
    if (pattern.empty()) return 0;
    // Candidates are the places of the first character in either case,
    // found with memchr; each is then compared in full.
    const char upper = fold(pattern[0]);
    const char lower = (upper >= 'A' && upper <= 'Z') ? static_cast<char>(upper - 'A' + 'a') : upper;
    const std::size_t last_start = text.size() - pattern.size();
    std::size_t next_upper = next_of(text, 0, upper);
    std::size_t next_lower = lower == upper ? next_upper : next_of(text, 0, lower);
    for (;;) {
        std::size_t start = next_upper < next_lower ? next_upper : next_lower;
        if (start > last_start) return std::nullopt;
        if (matches_at(text, start, pattern)) return start;
        if (next_upper == start) next_upper = next_of(text, start + 1, upper);
        if (next_lower == start) next_lower = lower == upper ? next_upper : next_of(text, start + 1, lower);
    }
}

} // namespace text
