// The catalogue number in the five columns of an element line: 0..99999 as
// digits, and 100000..339999 in the catalogue's Alpha-5 form, where a letter
// stands for the two leading digits (A = 10, B = 11, ... H = 17, J = 18, ...
// N = 22, P = 23, ... Z = 33; I and O are not used, as they read like 1 and
// 0): A0000 is 100000, Z9999 is 339999.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tle {

// The highest number that five columns hold.
inline constexpr long highest_alpha5_catalogue_number = 339999;

// The five columns of a number 0..339999 (zero-filled below 100000);
// nothing for other numbers.
std::optional<std::string> catalogue_number_text(long number);

// The number of five columns: digits, or an Alpha-5 letter and four digits.
// Leading blanks stand for zeros. Nothing for any other text.
std::optional<long> read_catalogue_number(std::string_view five_columns);

// The 24 letters that lead an Alpha-5 number, for 10..33.
inline constexpr std::string_view alpha5_letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";

constexpr bool is_alpha5_letter(char c) { return alpha5_letters.find(c) != std::string_view::npos; }

} // namespace tle
