#include "sp3/precise_orbit.h"

#include "rinex/columns.h"
#include "text/compressed_text.h"
#include "text/line_reader.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string_view>

namespace sp3 {
namespace {

using rinex::columns;
using rinex::trimmed;

// The clock value that SP3 writes for "no value" (microseconds); anything
// from it up means the same.
constexpr double no_clock_us = 999999.0;

std::string at_line(std::size_t number, const std::string& what) {
    return "line " + std::to_string(number) + ": " + what;
}

std::optional<double> number(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Seconds from the GPS scale to the file's scale: a time on the file's scale
// less this is the GPS time. BeiDou Time runs 14 s behind GPS time (BDS ICD
// 3.2), TAI 19 s ahead (IS-GPS-200 3.3.4); Galileo, QZSS and NavIC time run
// with GPS time.
std::optional<double> gps_to_scale_s(std::string_view system) {
    if (system == "GPS" || system == "GAL" || system == "QZS" || system == "IRN" || system == "ccc") return 0.0;
    if (system == "BDT") return -14.0;
    if (system == "TAI") return 19.0;
    return std::nullopt;
}

// "*  2020  6 25  0  0  0.00000000": seconds since 1980-01-06 00:00:00 of
// the file's scale.
std::optional<double> epoch_seconds(std::string_view line) {
    std::istringstream in{std::string(line.substr(1))};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    if (!(in >> year >> month >> day >> hour >> minute >> second)) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    using namespace std::chrono;
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || year < 1980 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || !(second >= 0) ||
        !(second < 61))
        return std::nullopt;
    auto days = (sys_days(date) - sys_days(1980y / January / 6)).count();
    return days * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

// "PG01 -10814.532184  19731.805028 -14065.684957     15.944433" (SP3-a:
// "P  1 ..."); the reason when it is not one.
std::variant<PrecisePosition, std::string> position_line(std::string_view line) {
    PrecisePosition p;
    p.system = line.size() > 1 && line[1] != ' ' ? line[1] : 'G';
    auto prn = number(columns(line, 2, 2));
    if (p.system < 'A' || p.system > 'Z' || !prn || *prn < 1 || *prn != std::floor(*prn))
        return "the satellite \"" + std::string(columns(line, 1, 3)) + "\" is no system letter and number";
    p.prn = static_cast<int>(*prn);
    for (std::size_t c = 0; c < 3; ++c) {
        auto value = number(columns(line, 4 + 14 * c, 14));
        if (!value) return std::string("the ") + "xyz"[c] + " coordinate is no number";
        p.ecef_km[c] = *value;
    }
    std::string_view clock = trimmed(columns(line, 46, 14));
    if (!clock.empty()) {
        auto value = number(clock);
        if (!value) return std::string("the clock is no number");
        if (std::fabs(*value) < no_clock_us) p.clock_us = *value;
    }
    return p;
}

} // namespace

namespace {

bool is_header_line(std::string_view line) {
    return line.size() >= 3 && line[0] == '#' && std::string_view("abcd").find(line[1]) != std::string_view::npos &&
           (line[2] == 'P' || line[2] == 'V');
}

} // namespace

bool looks_like_precise_orbit(std::string_view head) {
    std::size_t end = head.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view first = head.substr(0, end);
    if (first.ends_with('\r')) first.remove_suffix(1);
    return is_header_line(first) && head.substr(end + 1).starts_with("##");
}

std::variant<PreciseOrbitFile, std::string> parse_precise_orbit(const std::vector<std::string>& lines) {
    PreciseOrbitFile file;
    if (lines.empty() || !is_header_line(lines[0]))
        return at_line(1, "not an SP3 header (\"#a\", \"#b\", \"#c\" or \"#d\" and \"P\" or \"V\")");
    file.version = lines[0][1];
    file.time_system = "GPS";
    bool time_system_seen = false;
    std::optional<double> epoch;   // GPS seconds of the current epoch
    double scale_offset_s = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        std::size_t number = i + 1;
        if (line.starts_with("EOF")) break;
        if (trimmed(line).empty() || line.starts_with("/*")) continue;
        if (!epoch && (line.starts_with("#") || line.starts_with("+"))) continue;
        if (!epoch && line.starts_with("%")) {
            // The first "%c" line names the time system (columns 10-12).
            if (line.starts_with("%c") && !time_system_seen && file.version >= 'c') {
                time_system_seen = true;
                std::string_view system = columns(line, 9, 3);
                auto offset = gps_to_scale_s(system);
                if (!offset)
                    return at_line(number, "the time system \"" + std::string(system) +
                                               "\" cannot be put on the GPS scale");
                if (system != "ccc") file.time_system = std::string(system);
                scale_offset_s = *offset;
            }
            continue;
        }
        if (line.starts_with("*")) {
            auto seconds = epoch_seconds(line);
            if (!seconds) return at_line(number, "an epoch line that is no date and time");
            epoch = *seconds - scale_offset_s;
            ++file.epochs;
            continue;
        }
        if (line.starts_with("P")) {
            if (!epoch) return at_line(number, "a position before the first epoch");
            auto read = position_line(line);
            if (auto* why = std::get_if<std::string>(&read)) return at_line(number, *why);
            PrecisePosition p = std::get<PrecisePosition>(read);
            p.gps_seconds = *epoch;
            // A coordinate of 0.000000 marks a position the file does not have.
            if (p.ecef_km[0] == 0 || p.ecef_km[1] == 0 || p.ecef_km[2] == 0) {
                ++file.positions_without_value;
                continue;
            }
            file.positions.push_back(p);
            continue;
        }
        if (line.starts_with("V") || line.starts_with("EP") || line.starts_with("EV")) {
            if (!epoch) return at_line(number, "a record before the first epoch");
            continue;
        }
        return at_line(number, "not a line of an SP3 file");
    }
    return file;
}

std::variant<PreciseOrbitFile, std::string> read_precise_orbit(text::LineReader& reader, const std::string& name) {
    std::vector<std::string> lines;
    for (text::LineReader::Next next = reader.next(); next != text::LineReader::Next::end; next = reader.next())
        lines.emplace_back(next == text::LineReader::Next::line ? reader.line() : std::string_view());
    if (reader.error_number() != 0) return "cannot read " + name + ": " + reader.error_text();
    auto file = parse_precise_orbit(lines);
    if (auto* why = std::get_if<std::string>(&file)) return name + ": " + *why;
    return file;
}

std::variant<PreciseOrbitFile, std::string> read_precise_orbit_file(const std::string& path) {
    auto text = text::read_text_lines(path);
    if (auto* why = std::get_if<std::string>(&text)) return *why;
    auto file = parse_precise_orbit(std::get<text::TextLines>(text).lines);
    if (auto* why = std::get_if<std::string>(&file)) return path + ": " + *why;
    return file;
}

} // namespace sp3
