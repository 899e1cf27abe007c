#include "time/week_entry.h"

#include <cstddef>

namespace time_scale {
namespace {

// Entry texts are at most this long; anything beyond is not looked at.
constexpr std::size_t entry_limit = 189;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Decimal digits from position i on, stopping early once the value is past
// every accepted week, so that no run of digits can wrap into range.
long long leading_number(std::string_view text, std::size_t i) {
    long long value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (value <= highest_full_week) value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<int> accepted(long long week, long long highest = highest_week) {
    if (week < 0 || week > highest) return std::nullopt;
    return static_cast<int>(week);
}

} // namespace

std::optional<int> week_from_argument(std::string_view argument) {
    argument = argument.substr(0, entry_limit);
    if (argument.empty() || !is_digit(argument[0])) return std::nullopt;
    return accepted(leading_number(argument, 0), highest_full_week);
}

std::optional<int> week_from_answer(std::string_view answer) {
    answer = answer.substr(0, entry_limit);
    std::size_t i = 0;
    while (i < answer.size() && is_blank(answer[i])) ++i;
    bool negative = false;
    if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) {
        negative = answer[i] == '-';
        ++i;
    }
    long long value = leading_number(answer, i);
    return accepted(negative ? -value : value);
}

} // namespace time_scale
