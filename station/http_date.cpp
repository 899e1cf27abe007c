/*
 * Writes and reads HTTP dates in IMF-fixdate form through the C library's UTC conversions.
 * http_date breaks the seconds into fields with gmtime_r and prints them. read_http_date checks
 * each fixed character position, reads the numbers and turns them back into seconds with timegm.
 * Both use the same month-name table.
 */
#include "station/http_date.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace station {
namespace {

// Indexed by tm_wday, which gmtime_r counts from 0 for Sunday.
constexpr std::array<const char*, 7> day_names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by tm_mon from 0 to 11; string_view lets the reader compare a three-character substring
// directly.
constexpr std::array<std::string_view, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads exactly width decimal digits at position at into out, so "1994" at 12 with width 4 gives
// 1994; a sign or a space fails. The caller keeps at+width within text, which the length check of
// 29 ensures.
bool number_at(std::string_view text, std::size_t at, std::size_t width, int& out) {
    for (std::size_t i = at; i < at + width; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    std::from_chars(text.data() + at, text.data() + at + width, out);
    return true;
}

} // namespace

std::string http_date(std::int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm utc{};
    // gmtime_r fails when the time cannot be broken into fields, and the answer is then an empty
    // string.
    if (!gmtime_r(&t, &utc)) return {};
    char text[64];
    // tm_year counts from 1900, so it is added back: 784111777 prints as "Sun, 06 Nov 1994
    // 08:49:37 GMT".
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", day_names[static_cast<std::size_t>(utc.tm_wday)],
                  utc.tm_mday, month_names[static_cast<std::size_t>(utc.tm_mon)].data(), utc.tm_year + 1900, utc.tm_hour,
                  utc.tm_min, utc.tm_sec);
    return text;
}

std::optional<std::int64_t> read_http_date(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters in fixed places.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    std::tm utc{};
    int month = -1;
    // A text that matches no month name leaves month at -1, and the check below then refuses it.
    for (int m = 0; m < 12; ++m)
        if (text.substr(8, 3) == month_names[static_cast<std::size_t>(m)]) month = m;
    if (month < 0 || !number_at(text, 5, 2, utc.tm_mday) || !number_at(text, 12, 4, utc.tm_year) ||
        !number_at(text, 17, 2, utc.tm_hour) || !number_at(text, 20, 2, utc.tm_min) ||
        !number_at(text, 23, 2, utc.tm_sec))
        return std::nullopt;
    // A seconds value of 60 is let through for a leap second.
    if (utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60)
        return std::nullopt;
    // timegm takes years from 1900, so the year 1994 is stored as 94.
    utc.tm_year -= 1900;
    utc.tm_mon = month;
    return static_cast<std::int64_t>(timegm(&utc));
}

} // namespace station
