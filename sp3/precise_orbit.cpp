#include "sp3/precise_orbit.h"

#include "rinex/columns.h"
#include "text/compressed_text.h"
#include "text/line_reader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <set>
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
std::variant<gnss::PrecisePosition, std::string> position_line(std::string_view line) {
    gnss::PrecisePosition p;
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

namespace {

// A position of no value: SP3 writes 0.000000 for a coordinate it does not
// have, and some writers 999999.999999 as for a clock.
bool no_position_value(double km) { return km == 0 || std::fabs(km) >= no_clock_us; }

// A whole number in the columns, when they hold one that a count field of
// at most 7 digits can ("1E26" is none).
std::optional<long> count_in(std::string_view line, std::size_t from, std::size_t width) {
    auto value = number(columns(line, from, width));
    if (!value || *value < 0 || *value > 9999999 || *value != std::floor(*value)) return std::nullopt;
    return static_cast<long>(*value);
}

} // namespace

// The file read one line at a time, keeping of each satellite only the
// positions within newest_span_s of its newest.
class PreciseOrbitReader {
public:
    explicit PreciseOrbitReader(std::optional<double> newest_span_s) : newest_span_s_(newest_span_s) {}

    // The reason the file is refused at this line, or nothing.
    std::optional<std::string> take(std::string_view line, std::size_t number);
    bool ended() const { return ended_; }
    PreciseOrbitFile finish();

private:
    std::optional<std::string> take_header(std::string_view line, std::size_t number);
    std::optional<std::string> take_position(std::string_view line, std::size_t number);

    std::optional<double> newest_span_s_;
    PreciseOrbitFile file_;
    bool time_system_seen_ = false;
    bool ended_ = false;               // the EOF line came
    std::optional<double> epoch_;      // GPS seconds of the current epoch
    double scale_offset_s_ = 0;
    std::optional<long> announced_epochs_, announced_satellites_;
    // Each satellite's kept positions, with their place in the file.
    std::map<std::pair<char, int>, std::deque<std::pair<std::size_t, gnss::PrecisePosition>>> by_satellite_;
    std::set<std::pair<char, int>> named_;  // every satellite of a position line
    std::size_t order_ = 0;
};

std::optional<std::string> PreciseOrbitReader::take_header(std::string_view line, std::size_t number) {
    if (number == 1) {
        if (!is_header_line(line))
            return at_line(1, "not an SP3 header (\"#a\", \"#b\", \"#c\" or \"#d\" and \"P\" or \"V\")");
        file_.version = line[1];
        file_.time_system = "GPS";
        // Columns 33-39: the number of epochs.
        announced_epochs_ = count_in(line, 32, 7);
        return std::nullopt;
    }
    // The first "+" line: the number of satellites in columns 4-6.
    if (line.starts_with("+ ") && !announced_satellites_) announced_satellites_ = count_in(line, 2, 4);
    // The first "%c" line names the time system (columns 10-12).
    if (line.starts_with("%c") && !time_system_seen_ && file_.version >= 'c') {
        time_system_seen_ = true;
        std::string_view system = columns(line, 9, 3);
        auto offset = gps_to_scale_s(system);
        if (!offset)
            return at_line(number, "the time system \"" + std::string(system) + "\" cannot be put on the GPS scale");
        if (system != "ccc") file_.time_system = std::string(system);
        scale_offset_s_ = *offset;
    }
    return std::nullopt;
}

std::optional<std::string> PreciseOrbitReader::take_position(std::string_view line, std::size_t number) {
    if (!epoch_) return at_line(number, "a position before the first epoch");
    auto read = position_line(line);
    if (auto* why = std::get_if<std::string>(&read)) return at_line(number, *why);
    gnss::PrecisePosition p = std::get<gnss::PrecisePosition>(read);
    p.gps_seconds = *epoch_;
    named_.insert({p.system, p.prn});
    if (no_position_value(p.ecef_km[0]) || no_position_value(p.ecef_km[1]) || no_position_value(p.ecef_km[2])) {
        ++file_.positions_without_value;
        return std::nullopt;
    }
    if (!file_.first_position_gps_seconds) file_.first_position_gps_seconds = p.gps_seconds;
    file_.last_position_gps_seconds = p.gps_seconds;
    auto& kept = by_satellite_[{p.system, p.prn}];
    kept.push_back({order_++, p});
    if (newest_span_s_)
        while (kept.front().second.gps_seconds < p.gps_seconds - *newest_span_s_) kept.pop_front();
    return std::nullopt;
}

std::optional<std::string> PreciseOrbitReader::take(std::string_view line, std::size_t number) {
    if (ended_) return std::nullopt;
    if (number == 1) return take_header(line, number);
    if (line.starts_with("EOF")) {
        ended_ = true;
        return std::nullopt;
    }
    if (trimmed(line).empty() || line.starts_with("/*")) return std::nullopt;
    if (!epoch_ && (line.starts_with("#") || line.starts_with("+") || line.starts_with("%")))
        return take_header(line, number);
    if (line.starts_with("*")) {
        auto seconds = epoch_seconds(line);
        if (!seconds) return at_line(number, "an epoch line that is no date and time");
        epoch_ = *seconds - scale_offset_s_;
        ++file_.epochs;
        return std::nullopt;
    }
    if (line.starts_with("P")) return take_position(line, number);
    if (line.starts_with("V") || line.starts_with("EP") || line.starts_with("EV")) {
        if (!epoch_) return at_line(number, "a record before the first epoch");
        return std::nullopt;
    }
    return at_line(number, "not a line of an SP3 file");
}

PreciseOrbitFile PreciseOrbitReader::finish() {
    std::vector<std::pair<std::size_t, gnss::PrecisePosition>> kept;
    for (auto& [satellite, positions] : by_satellite_) kept.insert(kept.end(), positions.begin(), positions.end());
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    file_.positions.reserve(kept.size());
    for (const auto& [order, p] : kept) file_.positions.push_back(p);
    long satellites = static_cast<long>(named_.size());
    std::string said, holds;
    if (announced_epochs_ && *announced_epochs_ != file_.epochs) {
        said = std::to_string(*announced_epochs_) + " epochs";
        holds = std::to_string(file_.epochs);
    }
    if (announced_satellites_ && *announced_satellites_ != satellites) {
        said += (said.empty() ? "" : " and ") + std::to_string(*announced_satellites_) + " satellites";
        holds += (holds.empty() ? "" : " and ") + std::to_string(satellites);
    }
    if (!said.empty()) file_.header_disagrees = "the header announces " + said + ", the file holds " + holds;
    return std::move(file_);
}

std::variant<PreciseOrbitFile, std::string> parse_precise_orbit(const std::vector<std::string>& lines,
                                                                std::optional<double> newest_span_s) {
    if (lines.empty()) return at_line(1, "not an SP3 header (\"#a\", \"#b\", \"#c\" or \"#d\" and \"P\" or \"V\")");
    PreciseOrbitReader reader(newest_span_s);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (auto why = reader.take(lines[i], i + 1)) return *why;
    return reader.finish();
}

std::variant<PreciseOrbitFile, std::string> read_precise_orbit(text::LineReader& reader, const std::string& name,
                                                               std::optional<double> newest_span_s) {
    PreciseOrbitReader orbit(newest_span_s);
    std::optional<std::size_t> cut_line;
    std::size_t number = 0;
    for (text::LineReader::Next next = reader.next(); next != text::LineReader::Next::end; next = reader.next()) {
        ++number;
        // A last line without its line feed, and no EOF line before it:
        // the file was cut inside that line, and what it holds is not read.
        std::string_view line = next == text::LineReader::Next::line ? reader.line() : std::string_view();
        if (!reader.line_ended() && !orbit.ended() && !line.starts_with("EOF")) {
            cut_line = number;
            break;
        }
        if (auto why = orbit.take(line, number)) return name + ": " + *why;
    }
    if (reader.error_number() != 0) return "cannot read " + name + ": " + reader.error_text();
    if (number == 0) return name + ": " + at_line(1, "not an SP3 header (\"#a\", \"#b\", \"#c\" or \"#d\" and \"P\" or \"V\")");
    PreciseOrbitFile file = orbit.finish();
    file.cut_at_line = cut_line;
    return file;
}

std::variant<PreciseOrbitFile, std::string> read_precise_orbit_file(const std::string& path,
                                                                    std::optional<double> newest_span_s) {
    auto text = text::read_text_lines(path);
    if (auto* why = std::get_if<std::string>(&text)) return *why;
    auto file = parse_precise_orbit(std::get<text::TextLines>(text).lines, newest_span_s);
    if (auto* why = std::get_if<std::string>(&file)) return path + ": " + *why;
    return file;
}

} // namespace sp3
