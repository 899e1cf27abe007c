#include "wimbrell/gpalm_decoder.h"

#include "gnss/almanac_page.h"
#include "wimbrell/hex_digit.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace wimbrell {
namespace {

constexpr int field_count = 15;

// The value of the first `width` characters of text, which must all be hex
// digits.
std::optional<std::uint32_t> read_hex_digits(std::string_view text, std::size_t width) {
    if (text.size() < width) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        int digit = hex_digit_value(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16u + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The value of a hex field of exactly `width` digits: the width of its
// field in the NMEA 0183 ALM sentence.
std::optional<std::uint32_t> read_hex(std::string_view field, std::size_t width) {
    if (field.size() != width) return std::nullopt;
    return read_hex_digits(field, width);
}

// Two's-complement value of the low `bits` bits.
std::int32_t sign_extend(std::uint32_t value, int bits) {
    std::uint32_t sign = 1u << (bits - 1);
    return static_cast<std::int32_t>(value ^ sign) - static_cast<std::int32_t>(sign);
}

// The text of fields 1..15: each runs from the character after its comma to
// the end of the line. False when the line has fewer than 15 commas.
bool split_fields(std::string_view line, std::array<std::string_view, field_count + 1>& fields) {
    int field = 0;
    auto take = [&](std::size_t comma) {
        if (field < field_count) fields[++field] = line.substr(comma + 1);
    };
    // Eight characters at a time: in the word XORed with eight commas, a
    // byte is zero exactly where a comma stands; the top bits of `found`
    // mark those bytes (no carry crosses a byte here).
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    std::size_t i = 0;
    for (; i + 8 <= line.size() && field < field_count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + i, 8);
        std::uint64_t x = word ^ 0x2C2C2C2C2C2C2C2Cu;
        std::uint64_t found = ~(((x & low7) + low7) | x | low7);
        for (; found != 0; found &= found - 1)
            take(i + static_cast<std::size_t>(std::countr_zero(found)) / 8);
    }
    for (; i < line.size() && field < field_count; ++i)
        if (line[i] == ',') take(i);
    return field == field_count;
}

// A field's own text: up to its comma, or for the last field up to the
// "*" of the checksum (or the end of the line).
std::string_view field_text(std::string_view rest) { return rest.substr(0, rest.find_first_of(",*")); }

// A decimal field of 1 to max_digits digits and nothing else.
std::optional<std::int64_t> read_decimal(std::string_view field, std::size_t max_digits) {
    if (field.empty() || field.size() > max_digits) return std::nullopt;
    std::int64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The widest week a sentence may carry: a 10-bit week has at most 4 digits,
// and a full week of 1024 or more at most 12 bits.
constexpr std::int64_t highest_week = 4095;

} // namespace

std::int16_t almanac_week(std::int64_t received_week) {
    if (received_week >= 1024) received_week %= 1024;
    return static_cast<std::int16_t>(received_week);
}

std::optional<std::int32_t> read_angle24(std::string_view field_text) {
    std::optional<std::uint32_t> raw = read_hex_digits(field_text, 6);
    if (!raw) return std::nullopt;
    return sign_extend(*raw, 24);
}

bool decode_gpalm(std::string_view line, GpalmState& state) {
    std::array<std::string_view, field_count + 1> fields;
    if (!split_fields(line, fields)) return false;

    std::array<std::string_view, field_count + 1> text;
    for (int k = 1; k <= field_count; ++k) text[k] = field_text(fields[k]);

    std::optional<std::int64_t> prn_read = read_decimal(text[3], 2);
    std::optional<std::int64_t> received_week = read_decimal(text[4], 4);
    if (!prn_read || *prn_read < 1 || *prn_read > 32) return false;
    if (!received_week || *received_week > highest_week) return false;
    auto prn = static_cast<std::int16_t>(*prn_read);
    std::int16_t week = almanac_week(*received_week);

    auto health = read_hex(text[5], 2);
    auto eccentricity = read_hex(text[6], 4);
    auto toa = read_hex(text[7], 2);
    auto delta_i = read_hex(text[8], 4);
    auto omega_dot = read_hex(text[9], 4);
    auto sqrt_a = read_hex(text[10], 6);
    auto perigee = text[11].size() == 6 ? read_angle24(text[11]) : std::nullopt;
    auto node = text[12].size() == 6 ? read_angle24(text[12]) : std::nullopt;
    auto anomaly = text[13].size() == 6 ? read_angle24(text[13]) : std::nullopt;
    auto af0 = read_hex(text[14], 3);
    auto af1 = read_hex(text[15], 3);
    if (!health || !eccentricity || !toa || !delta_i || !omega_dot || !sqrt_a || !perigee || !node ||
        !anomaly || !af0 || !af1)
        return false;

    if (!state.prn_present[prn]) {
        state.prn_present[prn] = true;
        ++state.satellites_found;
    }
    state.gpalm_week = week;
    state.received_week = *received_week;

    gnss::AlmanacPage page;
    page.prn = prn;
    page.week = week;
    page.health = static_cast<int>(*health);
    page.eccentricity = *eccentricity;
    page.toa = *toa;
    page.delta_i = sign_extend(*delta_i, 16);
    page.omega_dot = sign_extend(*omega_dot, 16);
    page.sqrt_a = *sqrt_a;
    page.omega = *perigee;
    page.omega0 = *node;
    page.m0 = *anomaly;
    page.af0 = sign_extend(*af0, 12);
    page.af1 = sign_extend(*af1, 12);
    state.almanac_table[prn] = gnss::almanac_record(page);
    return true;
}

} // namespace wimbrell
