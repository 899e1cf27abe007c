#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace text {
namespace {

// Space, tab, line feed, vertical tab, form feed, carriage return.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Moves i past leading blanks and an optional sign; true for a minus.
bool skip_blanks_and_sign(std::string_view text, std::size_t& i) {
    // Almanac values stand behind long runs of spaces: eight at a time.
    constexpr std::uint64_t eight_spaces = 0x2020202020202020u;
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (word != eight_spaces) break;
    }
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

// A number of at most 19 digits whose digits, read as a whole number, stay
// below 2^53, with a power of ten within +-22, read exactly: both are
// doubles without rounding, so one multiplication or division rounds once,
// correctly, as strtod does. None for any other text, which the general
// reading then takes.
std::optional<double> short_decimal(std::string_view text) {
    static constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    std::uint64_t mantissa = 0;
    const char* whole = p;
    while (p < end && is_digit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
    long digits = p - whole;
    long decimals = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && is_digit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
        decimals = p - fraction;
        digits += decimals;
    }
    if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return std::nullopt;
    long scale = -decimals;
    if (p < end && (*p == 'E' || *p == 'e')) {
        const char* q = p + 1;
        bool negative_exponent = false;
        if (q < end && (*q == '+' || *q == '-')) negative_exponent = *q++ == '-';
        const char* exponent_start = q;
        long exponent = 0;
        while (q < end && is_digit(*q) && q - exponent_start < 4) exponent = exponent * 10 + (*q++ - '0');
        if (q < end && is_digit(*q)) return std::nullopt;
        if (q > exponent_start) scale += negative_exponent ? -exponent : exponent;
    }
    if (scale < -22 || scale > 22) return std::nullopt;
    auto value = static_cast<double>(mantissa);
    return scale < 0 ? value / powers_of_ten[-scale] : value * powers_of_ten[scale];
}

// magnitude (finite, not negative) in fixed notation with `precision`
// decimals, as printf rounds it: from the exact binary value, an exact tie
// to the even digit. Written to out (room for 400 characters); returns the
// length, 0 when it cannot be written.
//
// Below 1e9 and with at most 10 decimals the value times 10^precision is
// worked out exactly in 128 bits from the double's 53-bit significand;
// other values take the general (slower) rendering.
std::size_t fixed_digits(char* out, double magnitude, int precision) {
    static constexpr std::uint64_t powers_of_ten[] = {1,       10,       100,       1000,       10000,      100000,
                                                      1000000, 10000000, 100000000, 1000000000, 10000000000};
    if (!(magnitude < 1e9) || precision < 0 || precision > 10) {
        auto [end, error] = std::to_chars(out, out + 400, magnitude, std::chars_format::fixed, precision);
        return error == std::errc() ? static_cast<std::size_t>(end - out) : 0;
    }
    std::uint64_t scaled = 0;  // magnitude * 10^precision, rounded
    if (magnitude > 0) {
        int exponent = 0;
        double fraction = std::frexp(magnitude, &exponent);
        auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        int shift = 53 - exponent;  // magnitude = significand / 2^shift, shift > 23
        if (shift < 128) {
            unsigned __int128 product = static_cast<unsigned __int128>(significand) * powers_of_ten[precision];
            unsigned __int128 whole = product >> shift;
            unsigned __int128 rest = product - (whole << shift);
            unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            scaled = static_cast<std::uint64_t>(whole);
            if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
        }
    }
    // The digits of scaled, with zeros in front so that at least one stands
    // before the point.
    char digits[40];
    std::size_t zeros = static_cast<std::size_t>(precision) + 1;
    std::fill(digits, digits + zeros, '0');
    auto [end, error] = std::to_chars(digits + zeros, digits + sizeof digits, scaled);
    (void)error;
    std::size_t count = static_cast<std::size_t>(end - digits);
    std::size_t first = std::min(count - static_cast<std::size_t>(precision) - 1, zeros);
    std::size_t whole_end = count - static_cast<std::size_t>(precision);
    std::size_t length = 0;
    for (std::size_t i = first; i < whole_end; ++i) out[length++] = digits[i];
    if (precision > 0) out[length++] = '.';
    for (std::size_t i = whole_end; i < count; ++i) out[length++] = digits[i];
    return length;
}

// The length of the blanks, sign and number at the front of text by the
// reading rule (for an integer: digits only), or 0 when it holds no number.
std::size_t number_length(std::string_view text, bool real) {
    std::size_t i = 0;
    skip_blanks_and_sign(text, i);
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (real && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (real && i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t exponent_start = j;
        while (j < text.size() && is_digit(text[j])) ++j;
        if (j > exponent_start) i = j;
    }
    return i;
}

bool only_blanks(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_blank);
}

} // namespace

std::string format_text(const char* format, ...) {
    // Short texts are rendered once, into the stack; only a longer one is
    // rendered a second time into a string of its size.
    char local[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(local, sizeof local, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0 && static_cast<std::size_t>(size) < sizeof local) {
        text.assign(local, static_cast<std::size_t>(size));
    } else if (size > 0) {
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(args);
    return text;
}

std::int64_t read_integer(std::string_view text) {
    std::size_t i = 0;
    bool negative = skip_blanks_and_sign(text, i);
    std::uint64_t value = 0;
    while (i < text.size() && is_digit(text[i])) {
        value = value * 10u + static_cast<std::uint64_t>(text[i] - '0');
        ++i;
    }
    if (negative) value = 0u - value;
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    std::size_t i = 0;
    bool negative = skip_blanks_and_sign(text, i);
    std::size_t first_digit = i;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > limit) continue;  // held past the limit
        value = value > (limit - digit) / 10 ? limit + 1 : value * 10u + digit;
    }
    if (i == first_digit) return std::nullopt;
    if (value > limit) return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    auto magnitude = static_cast<std::int64_t>(value);
    return negative ? -magnitude : magnitude;
}

std::optional<double> parse_real(std::string_view text) {
    std::size_t i = 0;
    bool negative = skip_blanks_and_sign(text, i);
    // from_chars reads the rule's forms (digits, a point, digits, an
    // exponent only when it has digits) and, after a digit or a point, no
    // other form; only overflow and underflow need the extent of the number.
    std::size_t start = i;
    if (auto quick = short_decimal(text.substr(i))) return negative ? -*quick : *quick;
    if (i < text.size() && (is_digit(text[i]) || text[i] == '.')) {
        double value = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (error == std::errc::invalid_argument) return std::nullopt;
        if (error == std::errc()) return negative ? -value : value;
    }
    std::size_t mantissa_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t exponent_start = j;
        while (j < text.size() && is_digit(text[j])) ++j;
        if (j > exponent_start) i = j;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value);
    if (error == std::errc::result_out_of_range || end != text.data() + i) {
        // Overflow and underflow: strtod gives the infinity or the tiny value.
        value = std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> parse_integer_value(std::string_view text) {
    std::size_t length = number_length(text, false);
    if (length == 0 || !only_blanks(text.substr(length))) return std::nullopt;
    return parse_integer(text);
}

std::optional<double> parse_real_value(std::string_view text) {
    std::size_t length = number_length(text, true);
    if (length == 0 || !only_blanks(text.substr(length))) return std::nullopt;
    return parse_real(text);
}

double read_real(std::string_view text) { return parse_real(text).value_or(0.0); }

void append_fixed(std::string& out, double value, int width, int precision, FixedStyle style) {
    if (!std::isfinite(value)) {
        const char* format = style == FixedStyle::zero_fill ? "%0*.*f" : style == FixedStyle::blank_sign ? "% *.*f" : "%*.*f";
        out += format_text(format, width, precision, value);
        return;
    }
    char digits[400];
    std::size_t body = fixed_digits(digits, std::fabs(value), precision);
    if (body == 0) {
        out += format_text("%*.*f", width, precision, value);
        return;
    }
    char sign = std::signbit(value) ? '-' : style == FixedStyle::blank_sign ? ' ' : '\0';
    std::size_t used = body + (sign != '\0' ? 1 : 0);
    std::size_t fill = static_cast<std::size_t>(width) > used ? static_cast<std::size_t>(width) - used : 0;
    if (style != FixedStyle::zero_fill) out.append(fill, ' ');
    if (sign != '\0') out += sign;
    if (style == FixedStyle::zero_fill) out.append(fill, '0');
    out.append(digits, body);
}

void append_zero_filled(std::string& out, std::int64_t value, int width) {
    char digits[24];
    std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, magnitude);
    (void)error;
    std::size_t body = static_cast<std::size_t>(end - digits);
    std::size_t used = body + (value < 0 ? 1 : 0);
    if (value < 0) out += '-';
    if (static_cast<std::size_t>(width) > used) out.append(static_cast<std::size_t>(width) - used, '0');
    out.append(digits, body);
}

std::string shown_bytes(std::string_view text) {
    std::string shown;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0) shown += "\\0";
        else if (byte < 0x20 || byte == 0x7F) shown += format_text("\\x%02X", byte);
        else shown += c;
    }
    return shown;
}

} // namespace text
