#include "yuma/find_text.h"

namespace yuma {
namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::optional<std::size_t> find_text(std::string_view text, std::string_view pattern) {
    if (pattern.size() > text.size()) return std::nullopt;
    for (std::size_t start = 0; start + pattern.size() <= text.size(); ++start) {
        std::size_t k = 0;
        while (k < pattern.size() && fold(text[start + k]) == fold(pattern[k])) ++k;
        if (k == pattern.size()) return start;
    }
    return std::nullopt;
}

} // namespace yuma
