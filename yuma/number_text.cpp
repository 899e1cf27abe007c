#include "yuma/number_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace yuma {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    return i;
}

} // namespace

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(args);
    return text;
}

std::int64_t read_integer(std::string_view text) {
    std::size_t i = skip_blanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint64_t value = 0;
    while (i < text.size() && is_digit(text[i])) {
        value = value * 10u + static_cast<std::uint64_t>(text[i] - '0');
        ++i;
    }
    if (negative) value = 0u - value;
    return static_cast<std::int64_t>(value);
}

double read_real(std::string_view text) {
    std::size_t i = skip_blanks(text);
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    std::size_t mantissa_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        number += text[i++];
        ++mantissa_digits;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && is_digit(text[i])) {
            number += text[i++];
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        std::size_t exponent_digits = 0;
        while (j < text.size() && is_digit(text[j])) {
            exponent += text[j++];
            ++exponent_digits;
        }
        if (exponent_digits > 0) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

} // namespace yuma
