#include "time/ut1_utc.h"

#include "text/compressed_text.h"
#include "text/number_text.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace time_scale {
namespace {

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::optional<EopDay> day_of_row(std::string_view line, bool predicted) {
    auto fields = fields_of(line);
    if (fields.size() != 13) return std::nullopt;
    for (auto f : fields)
        if (!text::parse_real_value(f)) return std::nullopt;
    auto mjd = text::parse_integer_value(fields[3]);
    auto dat = text::parse_integer_value(fields[12]);
    double ut1_utc = *text::parse_real_value(fields[6]);
    if (!mjd || !dat || !(std::fabs(ut1_utc) < largest_ut1_utc_s)) return std::nullopt;
    return EopDay{*mjd, ut1_utc, static_cast<int>(*dat), predicted};
}

} // namespace

std::variant<EopSeries, std::string> parse_eop_series(const std::vector<std::string>& lines) {
    EopSeries series;
    enum { outside, observed, predicted } block = outside;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        auto where = [n](const char* why) { return "line " + std::to_string(n + 1) + ": " + why; };
        if (line == "BEGIN OBSERVED" || line == "BEGIN PREDICTED") {
            if (block != outside) return where("a block begins inside another");
            block = line == "BEGIN OBSERVED" ? observed : predicted;
        } else if (line == "END OBSERVED" || line == "END PREDICTED") {
            if (block == outside) return where("a block ends that did not begin");
            block = outside;
        } else if (line.starts_with("UPDATED ")) {
            series.updated = std::string(line.substr(8));
        } else if (block != outside) {
            auto day = day_of_row(line, block == predicted);
            if (!day) return where("not a row of date, MJD, x, y, UT1-UTC, LOD, dPsi, dEps, dX, dY, TAI-UTC");
            if (!series.days.empty() && day->mjd <= series.days.back().mjd) return where("a day out of order");
            series.days.push_back(*day);
        }
    }
    if (block != outside) return std::string("the last block does not end");
    if (series.days.empty()) return std::string("no rows of days");
    return series;
}

std::variant<EopSeries, std::string> read_eop_series(const std::string& path) {
    auto read = text::read_text_lines(path);
    if (auto* error = std::get_if<std::string>(&read)) return *error;
    auto parsed = parse_eop_series(std::get<text::TextLines>(read).lines);
    if (auto* error = std::get_if<std::string>(&parsed)) return path + ", " + *error;
    return parsed;
}

std::optional<double> series_ut1_utc_at(const EopSeries& series, double utc_mjd) {
    const auto& days = series.days;
    if (days.empty() || !(utc_mjd >= static_cast<double>(days.front().mjd)) ||
        !(utc_mjd <= static_cast<double>(days.back().mjd)))
        return std::nullopt;
    // The last day at or before the instant.
    auto after = std::upper_bound(days.begin(), days.end(), utc_mjd,
                                  [](double t, const EopDay& d) { return t < static_cast<double>(d.mjd); });
    const EopDay& a = *std::prev(after);
    if (after == days.end()) return a.ut1_utc_s;
    const EopDay& b = *after;
    double ut1_tai_a = a.ut1_utc_s - a.tai_utc_s, ut1_tai_b = b.ut1_utc_s - b.tai_utc_s;
    double share = (utc_mjd - static_cast<double>(a.mjd)) / static_cast<double>(b.mjd - a.mjd);
    return ut1_tai_a + (ut1_tai_b - ut1_tai_a) * share + a.tai_utc_s;
}

std::optional<Ut1Utc> input_ut1_utc(const std::vector<Ut1Record>& records, double utc_mjd) {
    const Ut1Record* nearest = nullptr;
    for (const Ut1Record& r : records)
        if (!nearest || std::fabs(r.reference_utc_mjd - utc_mjd) < std::fabs(nearest->reference_utc_mjd - utc_mjd))
            nearest = &r;
    if (!nearest || !(std::fabs(nearest->reference_utc_mjd - utc_mjd) <= ut1_record_reach_days)) return std::nullopt;
    double days = utc_mjd - nearest->reference_utc_mjd;
    return Ut1Utc{nearest->seconds + nearest->seconds_per_day * days, Ut1Origin::input, nearest->from};
}

Ut1Utc choose_ut1_utc(const Ut1Setting& setting, const std::vector<Ut1Record>& input, double utc_mjd) {
    if (auto from_input = input_ut1_utc(input, utc_mjd)) return *from_input;
    if (setting.option_s) return {*setting.option_s, Ut1Origin::option, "--ut1-utc"};
    if (setting.series)
        if (auto s = series_ut1_utc_at(*setting.series, utc_mjd))
            return {*s, Ut1Origin::series, "the IERS series " + setting.series_name};
    return {0, Ut1Origin::none, "none"};
}

std::vector<std::string> eop_series_paths(const char* xdg_data_home, const char* home, const std::string& program_path) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    if (xdg_data_home && *xdg_data_home == '/')
        paths.push_back((fs::path(xdg_data_home) / "gps-almanac-tle" / eop_series_name).string());
    else if (home && *home)
        paths.push_back((fs::path(home) / ".local" / "share" / "gps-almanac-tle" / eop_series_name).string());
    paths.push_back((fs::path("/etc") / "gps-almanac-tle" / eop_series_name).string());
    if (!program_path.empty())
        paths.push_back((fs::path(program_path).parent_path().parent_path() / "share" / "gps-almanac-tle" /
                         eop_series_name).string());
    return paths;
}

Ut1Setting ut1_setting(std::optional<double> option_s, const std::string& program_path,
                       std::vector<std::string>& unreadable) {
    Ut1Setting setting;
    setting.option_s = option_s;
    if (option_s) return setting;
    std::error_code error;
    std::vector<std::string> paths = eop_series_paths(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), program_path);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!std::filesystem::exists(paths[i], error)) continue;
        auto read = read_eop_series(paths[i]);
        if (auto* why = std::get_if<std::string>(&read)) {
            unreadable.push_back(*why);
            continue;
        }
        setting.series = std::move(std::get<EopSeries>(read));
        bool installed = i + 1 == paths.size() && !program_path.empty();
        setting.series_name =
            "(" + (installed ? std::string("installed") : paths[i]) + ", updated " + setting.series->updated + ")";
        break;
    }
    return setting;
}

} // namespace time_scale
