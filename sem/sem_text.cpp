#include "sem/sem_text.h"

#include <charconv>
#include <iterator>
#include <system_error>

namespace sem {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The next blank-separated word of the text, taken off its front.
std::string_view take_word(std::string_view& text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && !blank(text[end])) ++end;
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Drops a leading plus sign, which from_chars does not take; false when
// another sign follows it.
bool drop_plus(std::string_view& text) {
    if (text.empty() || text.front() != '+') return true;
    text.remove_prefix(1);
    return text.empty() || (text.front() != '+' && text.front() != '-');
}

std::size_t digits_from(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && digit(text[end])) ++end;
    return end - at;
}

// The next line of the head, without its line feed, its carriage returns
// dropped wherever they stand (as the line reader drops them).
std::string line_of_head(std::string_view& head) {
    std::size_t end = head.find('\n');
    std::string line;
    for (char c : head.substr(0, end))
        if (c != '\r') line += c;
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    return line;
}

struct FieldPlace {
    std::string_view name;
    std::size_t line;
};
constexpr std::array<FieldPlace, field_count> places{{
    {"PRN", 0},
    {"SVN", 1},
    {"URA", 2},
    {"Eccentricity", 3},
    {"Inclination offset", 3},
    {"Rate of Right Ascen", 3},
    {"SQRT(A)", 4},
    {"Right Ascen", 4},
    {"Argument of Perigee", 4},
    {"Mean Anom", 5},
    {"Af0", 5},
    {"Af1", 5},
    {"Health", 6},
    {"Configuration", 7},
}};

} // namespace

std::optional<std::int64_t> whole_number(std::string_view text) {
    text = trimmed(text);
    if (!drop_plus(text)) return std::nullopt;
    std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() == sign || digits_from(text, sign) != text.size() - sign) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> real_number(std::string_view text) {
    text = trimmed(text);
    if (!drop_plus(text)) return std::nullopt;
    // The form is checked here; from_chars alone would also take "inf",
    // "nan" and hexadecimal digits.
    std::size_t at = !text.empty() && text.front() == '-' ? 1 : 0;
    std::size_t whole = digits_from(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        fraction = digits_from(text, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        std::size_t exponent_at = at + 1;
        if (exponent_at < text.size() && (text[exponent_at] == '+' || text[exponent_at] == '-')) ++exponent_at;
        std::size_t exponent = digits_from(text, exponent_at);
        if (exponent == 0) return std::nullopt;
        at = exponent_at + exponent;
    }
    if (at != text.size()) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<Header> read_header(std::string_view count_line, std::string_view week_line) {
    Header header;
    std::string_view rest = count_line;
    auto count = whole_number(take_word(rest));
    if (!count || *count < 1) return std::nullopt;
    header.record_count = *count;
    header.title = std::string(trimmed(rest));

    rest = week_line;
    std::string_view week_text = take_word(rest);
    std::string_view toa_text = take_word(rest);
    auto week = whole_number(week_text);
    auto toa = whole_number(toa_text);
    if (!week || !toa || !trimmed(rest).empty()) return std::nullopt;
    header.week = *week;
    header.time_of_applicability = static_cast<double>(*toa);
    header.week_text = std::string(week_text);
    header.time_of_applicability_text = std::string(toa_text);
    return header;
}

bool looks_like_sem(std::string_view head) {
    head = head.substr(0, head.find('\x1A'));  // a Ctrl-Z ends the file
    std::string count_line = line_of_head(head);
    std::string week_line = line_of_head(head);
    return read_header(count_line, week_line).has_value();
}

std::string_view field_name(Field field) { return places[static_cast<std::size_t>(field)].name; }

FieldTexts split_record(const std::array<std::string_view, record_line_count>& lines) {
    FieldTexts texts;
    std::string_view rest;
    for (std::size_t k = 0; k < field_count; ++k) {
        std::size_t line = places[k].line;
        if (k == 0 || places[k - 1].line != line) rest = lines[line];
        bool last_on_line = k + 1 == field_count || places[k + 1].line != line;
        texts[k] = std::string(last_on_line ? trimmed(rest) : take_word(rest));
    }
    return texts;
}

std::optional<Field> parse_record(const FieldTexts& texts, Record& record) {
    // Every field in file order, each read into its member by its form.
    struct Reading {
        Field field;
        std::int64_t Record::*whole = nullptr;
        double Record::*real = nullptr;
    };
    static constexpr Reading readings[] = {
        {Field::prn, &Record::prn},
        {Field::svn, &Record::svn},
        {Field::ura, &Record::ura},
        {Field::eccentricity, nullptr, &Record::eccentricity},
        {Field::inclination_offset, nullptr, &Record::inclination_offset},
        {Field::rate_of_right_ascension, nullptr, &Record::rate_of_right_ascension},
        {Field::sqrt_a, nullptr, &Record::sqrt_a},
        {Field::right_ascension, nullptr, &Record::right_ascension},
        {Field::argument_of_perigee, nullptr, &Record::argument_of_perigee},
        {Field::mean_anomaly, nullptr, &Record::mean_anomaly},
        {Field::clock_bias, nullptr, &Record::clock_bias},
        {Field::clock_drift, nullptr, &Record::clock_drift},
        {Field::health, &Record::health},
        {Field::configuration, &Record::configuration},
    };
    static_assert(std::size(readings) == field_count);
    for (const Reading& reading : readings) {
        const std::string& text = texts[static_cast<std::size_t>(reading.field)];
        if (reading.whole) {
            auto value = whole_number(text);
            if (!value) return reading.field;
            record.*reading.whole = *value;
        } else {
            auto value = real_number(text);
            if (!value) return reading.field;
            record.*reading.real = *value;
        }
    }
    return std::nullopt;
}

} // namespace sem
