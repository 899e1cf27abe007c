/*
 * Reads and writes UTC instants as ISO 8601 text, counted in seconds since 1970. Reading walks a
 * single cursor through fixed-width fields, using two small helpers. It builds the calendar date
 * with std::chrono and refuses anything left over that is not a zero offset. Writing rounds to the
 * second and splits the day with floor division so that times before 1970 still print correctly.
 */
#include "sky/utc_text.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace sky {
namespace {

// Reads exactly `digits` digits at `at`.
std::optional<int> digits_at(std::string_view text, std::size_t& at, int digits) {
    // Checking that the digits fit first keeps every later index inside the text.
    if (at + static_cast<std::size_t>(digits) > text.size()) return std::nullopt;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        char c = text[at + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += static_cast<std::size_t>(digits);
    return value;
}

// The cursor moves only when the expected character is there.
bool take(std::string_view text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

} // namespace

std::optional<UtcSeconds> parse_utc(std::string_view text) {
    using namespace std::chrono;
    std::size_t at = 0;
    auto year_value = digits_at(text, at, 4);
    if (!year_value || !take(text, at, '-')) return std::nullopt;
    auto month_value = digits_at(text, at, 2);
    if (!month_value || !take(text, at, '-')) return std::nullopt;
    auto day_value = digits_at(text, at, 2);
    if (!day_value) return std::nullopt;
    year_month_day date{year(*year_value), month(static_cast<unsigned>(*month_value)),
                        day(static_cast<unsigned>(*day_value))};
    // date.ok() refuses a month 13 or a 30 February.
    if (!date.ok() || *year_value < 1957 || *year_value > 2099) return std::nullopt;
    double seconds_of_day = 0;
    // Without a T or a space, the date's midnight is used.
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        ++at;
        auto hour = digits_at(text, at, 2);
        if (!hour || !take(text, at, ':')) return std::nullopt;
        auto minute = digits_at(text, at, 2);
        // Hour 24 and minute 60 are refused.
        if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
        double second = 0;
        if (take(text, at, ':')) {
            // start marks the whole seconds, so the fraction is read with them, as "07.25".
            std::size_t start = at;
            auto whole = digits_at(text, at, 2);
            if (!whole) return std::nullopt;
            if (take(text, at, '.')) {
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
                // A dot followed by no digits leaves the cursor three past start, as in "30.Z".
                if (at == start + 3) return std::nullopt;
            }
            std::from_chars(text.data() + start, text.data() + at, second);
            // This refuses a leap second such as 60.
            if (second >= 60) return std::nullopt;
        }
        seconds_of_day = *hour * 3600.0 + *minute * 60.0 + second;
    }
    std::string_view zone = text.substr(at);
    // Only zero offsets are accepted; "+01:00" gives nothing.
    if (!(zone.empty() || zone == "Z" || zone == "+00:00" || zone == "+0000")) return std::nullopt;
    double days_since_1970 = static_cast<double>(sys_days(date).time_since_epoch().count());
    return days_since_1970 * 86400.0 + seconds_of_day;
}

std::string utc_text(UtcSeconds t) {
    using namespace std::chrono;
    // Rounding comes before the split, so 59.6 s moves the minute up.
    long long whole = std::llround(t);
    // Floor division: −1 becomes day −1 with 86399 seconds left, printed as 23:59:59.
    long long day_number = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    long long of_day = whole - day_number * 86400;
    year_month_day date{sys_days(days(day_number))};
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), of_day / 3600,
                  of_day / 60 % 60, of_day % 60);
    return text;
}

} // namespace sky
