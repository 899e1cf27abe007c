// UT1-UTC: how far the Earth's rotation angle runs behind or ahead of UTC.
// Element sets are fitted in TEME turned Earth-fixed by the mean sidereal
// angle of UT1, so a fit needs it; it comes, in this order, from the input
// itself (a GLONASS-M almanac, a RINEX 4 file's EOP records), from the
// command line, from the IERS series installed with the programs, or is
// taken as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace time_scale {

// |UT1-UTC| is kept below 0.9 s by the leap seconds (IERS); a value given
// or decoded beyond 1 s is not one.
inline constexpr double largest_ut1_utc_s = 1.0;

enum class Ut1Origin { input, option, series, none };

// A value of UT1-UTC and where it came from, in words for the summary
// ("the GLONASS almanac's B1 and B2", "--ut1-utc", a series' path).
struct Ut1Utc {
    double seconds = 0;
    Ut1Origin origin = Ut1Origin::none;
    std::string from;
};

// One day of the IERS series, at 0h UTC.
struct EopDay {
    std::int64_t mjd = 0;
    double ut1_utc_s = 0;
    int tai_utc_s = 0;
    bool predicted = false;
};

struct EopSeries {
    std::vector<EopDay> days;  // rising MJD
    std::string updated;       // the file's UPDATED line, e.g. "2025 Jun 04 13:10:27 UTC"
};

// The series in the form of the EOP-All.txt compilation of IERS EOP C04:
// rows "YYYY MM DD MJD x y UT1-UTC LOD dPsi dEps dX dY DAT" between
// "BEGIN OBSERVED"/"END OBSERVED" and "BEGIN PREDICTED"/"END PREDICTED".
// A row there that is not of that form, or out of order, refuses the text
// with its line number.
std::variant<EopSeries, std::string> parse_eop_series(const std::vector<std::string>& lines);
std::variant<EopSeries, std::string> read_eop_series(const std::string& path);

// Modified Julian Date of an instant counted in UTC seconds since
// 1980-01-06 00:00:00 (MJD 44244).
inline double mjd_of_utc_seconds(double utc_seconds_since_gps_epoch) {
    return 44244.0 + utc_seconds_since_gps_epoch / 86400.0;
}

// UT1-UTC at a UTC instant, linear between the series' days; none outside
// the series. UT1-TAI is what runs smoothly: a leap second makes UT1-UTC
// jump by one second at 0h UTC, so UT1-TAI is interpolated and the TAI-UTC
// of the instant's own day added back.
std::optional<double> series_ut1_utc_at(const EopSeries& series, double utc_mjd);

// UT1-UTC of a GLONASS-M almanac (string 14 of frame 5): B1 at the start of
// the day of the almanac and its daily drift B2, so B1 + B2 (t - t0) with
// t - t0 in mean solar days.
inline double glonass_ut1_utc_s(double b1_s, double b2_s_per_day, double days_since_t0) {
    return b1_s + b2_s_per_day * days_since_t0;
}

// A value an input carries: UT1-UTC at a reference instant and its drift,
// good for the days around it (a GLONASS-M almanac's B1 and B2, a RINEX 4
// EOP message's dUT1 and its rate).
struct Ut1Record {
    double reference_utc_mjd = 0;
    double seconds = 0;
    double seconds_per_day = 0;
    std::string from;
};

// An input's value for a UTC instant: of its record nearest in time, when
// that lies within ut1_record_reach_days of it.
inline constexpr double ut1_record_reach_days = 7;
std::optional<Ut1Utc> input_ut1_utc(const std::vector<Ut1Record>& records, double utc_mjd);

// What a run knows of UT1-UTC apart from its input.
struct Ut1Setting {
    std::optional<double> option_s;      // --ut1-utc
    std::optional<EopSeries> series;     // the installed (or user's) series
    std::string series_name;             // as the summary names it
};

// The value for a UTC instant: the input's own when one of its records
// reaches it, else the option's, else the series' at the instant, else 0.
Ut1Utc choose_ut1_utc(const Ut1Setting& setting, const std::vector<Ut1Record>& input, double utc_mjd);

// Where the series is looked for, first found first: the user's copy under
// $XDG_DATA_HOME (or ~/.local/share), then /etc's, then the one installed
// beside the program (<prefix>/share/gps-almanac-tle/EOP-All.txt for a
// program in <prefix>/bin).
inline constexpr const char* eop_series_name = "EOP-All.txt";
std::vector<std::string> eop_series_paths(const char* xdg_data_home, const char* home, const std::string& program_path);

// The setting of a run: the option's value when given (the series is then
// not read), else the first series of eop_series_paths that reads, for the
// program at program_path. Each copy found that cannot be read is named in
// `unreadable` with why, for the program to show.
Ut1Setting ut1_setting(std::optional<double> option_s, const std::string& program_path,
                       std::vector<std::string>& unreadable);

} // namespace time_scale
