#include "time/leap_seconds.h"

#include <charconv>
#include <fstream>

namespace time_scale {
namespace {

// NTP seconds count from 1900-01-01; instants from 1970-01-01.
constexpr std::int64_t ntp_to_unix_seconds = 2208988800;
// TAI ran 19 s ahead of GPS time at the GPS epoch, and still does.
constexpr int tai_minus_gps = 19;
// Lists longer than this are no leap-second list.
constexpr std::size_t longest_list_bytes = 1 << 20;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// One whole number from the front of text; the rest of text after it.
std::optional<std::int64_t> take_number(std::string_view& text) {
    text = trimmed(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && !is_space(text.front())) return std::nullopt;
    return value;
}

} // namespace

const LeapSecondTable& built_in_leap_seconds() {
    // Instants of 00:00:00 UTC on each date; the value holds from then on.
    static const LeapSecondTable table = {
        {362793600, 1},   // 1981-07-01
        {394329600, 2},   // 1982-07-01
        {425865600, 3},   // 1983-07-01
        {489024000, 4},   // 1985-07-01
        {567993600, 5},   // 1988-01-01
        {631152000, 6},   // 1990-01-01
        {662688000, 7},   // 1991-01-01
        {709948800, 8},   // 1992-07-01
        {741484800, 9},   // 1993-07-01
        {773020800, 10},  // 1994-07-01
        {820454400, 11},  // 1996-01-01
        {867715200, 12},  // 1997-07-01
        {915148800, 13},  // 1999-01-01
        {1136073600, 14}, // 2006-01-01
        {1230768000, 15}, // 2009-01-01
        {1341100800, 16}, // 2012-07-01
        {1435708800, 17}, // 2015-07-01
        {1483228800, 18}, // 2017-01-01
    };
    return table;
}

std::optional<LeapSecondTable> parse_leap_seconds_list(std::string_view text) {
    LeapSecondTable table;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        auto ntp_seconds = take_number(line);
        auto tai_minus_utc = take_number(line);
        if (!ntp_seconds || !tai_minus_utc || !trimmed(line).empty()) return std::nullopt;
        Instant effective = *ntp_seconds - ntp_to_unix_seconds;
        if (!table.empty() && effective <= table.back().effective) return std::nullopt;
        if (*tai_minus_utc < 0 || *tai_minus_utc > 1000) return std::nullopt;
        table.push_back({effective, static_cast<int>(*tai_minus_utc) - tai_minus_gps});
    }
    if (table.empty()) return std::nullopt;
    return table;
}

LeapSecondTable load_leap_seconds(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (file) {
        std::string text;
        text.resize(longest_list_bytes + 1);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(file.gcount()));
        if (text.size() <= longest_list_bytes && !file.bad()) {
            if (auto table = parse_leap_seconds_list(text)) return *table;
        }
    }
    return built_in_leap_seconds();
}

int gps_minus_utc_at(const LeapSecondTable& table, Instant gps_instant) {
    // 00:00:00 UTC of the insertion date is already gps_minus_utc seconds
    // later on the GPS scale: the 18th leap second, at 2017-01-01, counts
    // from GPS 2017-01-01 00:00:18 on.
    int offset = 0;
    for (const LeapSecond& leap : table) {
        if (gps_instant < leap.effective + leap.gps_minus_utc) break;
        offset = leap.gps_minus_utc;
    }
    return offset < 0 ? 0 : offset;
}

int gps_minus_utc_at_utc(const LeapSecondTable& table, Instant utc_instant) {
    int offset = 0;
    for (const LeapSecond& leap : table) {
        if (utc_instant < leap.effective) break;
        offset = leap.gps_minus_utc;
    }
    return offset < 0 ? 0 : offset;
}

} // namespace time_scale
