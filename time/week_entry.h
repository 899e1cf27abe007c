// The week to convert, from the command line or from the typed answer.
#pragma once

#include <optional>
#include <string_view>

namespace time_scale {

inline constexpr int highest_week = 1023;
// A full GPS week (not taken modulo 1024) given on the command line.
inline constexpr int lowest_full_week = 1024;
inline constexpr int highest_full_week = 4095;

// The command-line argument counts only when it begins with a digit; its
// leading digits then give the week, accepted in 0..1023, or as a full GPS
// week in 1024..4095.
std::optional<int> week_from_argument(std::string_view argument);

// The typed answer: leading white space skipped, an optional sign, digits up
// to the first other character (none give 0). Empty when outside 0..1023.
std::optional<int> week_from_answer(std::string_view answer);

} // namespace time_scale
