// Number rendering and the number reading rules shared by the three programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// printf-style formatting into a string: the conventional percent
// conversions ("%02d", "%13.10E", "% 13.10E", "%012.8f", ...).
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Integer reading rule: leading white space (space, tab, line feed, vertical
// tab, form feed, carriage return) skipped, an optional sign, then decimal
// digits up to the first other character; no digits give 0. Digits beyond
// 64 bits wrap, so a caller that keeps the low 16 or 32 bits gets them.
std::int64_t read_integer(std::string_view text);

// Real reading rule: as the integer rule, with an optional decimal point and
// an optional exponent (E or e, an optional sign, digits). Only these forms
// are read: no "inf", "nan" or hexadecimal. Text without a number gives 0.
double read_real(std::string_view text);

// The same two rules, telling a text without a number (none) from a 0. An
// integer beyond 64 bits is held at the nearest 64-bit limit, so that no
// run of digits can wrap into a range.
std::optional<std::int64_t> parse_integer(std::string_view text);
std::optional<double> parse_real(std::string_view text);

// A value as an almanac line holds it: the number of the rule above
// followed by nothing but blanks up to the end of the text. None for a
// text with anything else after its number (a decimal comma, a unit, a
// second number) as for one without a number.
std::optional<std::int64_t> parse_integer_value(std::string_view text);
std::optional<double> parse_real_value(std::string_view text);

// Appends value as "%<width>.<precision>f" renders it, with the flag of the
// style: none, '0' (zeros fill the width behind the sign) or ' ' (a blank
// where a plus sign would stand). Each number is rendered once.
enum class FixedStyle { plain, zero_fill, blank_sign };
void append_fixed(std::string& out, double value, int width, int precision, FixedStyle style);

// Appends value as "%0<width>d" renders it.
void append_zero_filled(std::string& out, std::int64_t value, int width);

// The text for a message: a NUL byte as \0 and every other control byte
// (and DEL) as \xNN, so that none cuts the message short or acts on the
// terminal.
std::string shown_bytes(std::string_view text);

} // namespace text
