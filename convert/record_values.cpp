#include "convert/record_values.h"

#include "text/number_text.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace convert {
namespace {

constexpr double two_pi = 2 * std::numbers::pi;
// Square roots of the semi-major axis, m^1/2: the Earth's equatorial radius
// (6 378 137 m, WGS-84) and 400 000 km.
constexpr double lowest_sqrt_a = 2526;
constexpr double highest_sqrt_a = 20000;
constexpr double week_seconds = 604800;

bool within(double value, double low, double high) { return value >= low && value <= high; }

bool eccentricity_fits(double e) {
    // "%07.0f" must give seven digits.
    return e >= 0 && std::nearbyint(e * 10000000.0) < 10000000.0;
}

struct RealValue { std::size_t keyword; double convert::RecordValues::*field; bool (*valid)(double); };
constexpr RealValue reals[] = {
    {1, &convert::RecordValues::eccentricity, eccentricity_fits},
    {2, &convert::RecordValues::time_of_applicability, [](double t) { return t >= 0 && t < week_seconds; }},
    {3, &convert::RecordValues::inclination, [](double i) { return within(i, 0, std::numbers::pi); }},
    {4, &convert::RecordValues::sqrt_a, [](double s) { return within(s, lowest_sqrt_a, highest_sqrt_a); }},
    {5, &convert::RecordValues::right_ascension_at_toa, [](double a) { return within(a, -two_pi, two_pi); }},
    {6, &convert::RecordValues::argument_of_perigee, [](double a) { return within(a, -two_pi, two_pi); }},
    {7, &convert::RecordValues::mean_anomaly, [](double a) { return within(a, -two_pi, two_pi); }},
};

bool prn_valid(std::int64_t prn) { return prn >= 1 && prn <= 32767; }
bool week_valid(std::int64_t week) { return week >= 0 && week <= std::numeric_limits<std::int32_t>::max(); }

} // namespace

std::optional<std::size_t> read_record_values(const RecordLines& lines, convert::RecordValues& values) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].holds_nul) return k;

    auto prn = text::parse_integer_value(lines[id_keyword].value_text);
    if (!prn || !prn_valid(*prn)) return id_keyword;
    values.prn = static_cast<std::int16_t>(*prn);

    for (const RealValue& real : reals) {
        auto value = text::parse_real_value(lines[real.keyword].value_text);
        if (!value || !real.valid(*value)) return real.keyword;
        values.*real.field = *value + 0.0;  // a negative zero is zero
    }

    auto week = text::parse_integer_value(lines[week_keyword].value_text);
    if (!week || !week_valid(*week)) return week_keyword;
    values.week = static_cast<std::int32_t>(*week);
    return std::nullopt;
}

std::optional<std::size_t> check_record_values(std::int64_t prn, std::int64_t week, convert::RecordValues& values) {
    if (!prn_valid(prn)) return id_keyword;
    values.prn = static_cast<std::int16_t>(prn);
    for (const RealValue& real : reals) {
        if (!real.valid(values.*real.field)) return real.keyword;
        values.*real.field += 0.0;  // a negative zero is zero
    }
    if (!week_valid(week)) return week_keyword;
    values.week = static_cast<std::int32_t>(week);
    return std::nullopt;
}

long long prn_for_messages(std::string_view id_value_text) {
    return text::parse_integer(id_value_text).value_or(0);
}

std::string value_for_messages(std::string_view text, std::size_t longest) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string shown(text.substr(0, longest));
    for (char& c : shown)
        if (c < ' ' || c > '~') c = '?';
    return shown;
}

} // namespace convert
