#include "rinex/navigation_file.h"

#include "gnss/broadcast_orbit.h"
#include "gnss/system.h"
#include "rinex/columns.h"
#include "rinex/glonass_flags.h"
#include "text/compressed_text.h"
#include "time/gnss_weeks.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace rinex {
namespace {

constexpr std::string_view version_label = "RINEX VERSION / TYPE";
constexpr std::string_view end_of_header_label = "END OF HEADER";
constexpr std::size_t label_column = 60;
constexpr std::size_t field_width = 19;

bool has_label(std::string_view line, std::string_view label) {
    return trimmed(columns(line, label_column, std::string_view::npos)) == label;
}

std::string at_line(long number, const std::string& what) { return "line " + std::to_string(number) + ": " + what; }

enum class Field { value, blank, bad };

// A number as FORTRAN writes it: "-.123D+01", "0.5E-02", "1.0e+00".
Field read_field(std::string_view text, double& value) {
    text = trimmed(text);
    value = 0;
    if (text.empty()) return Field::blank;
    std::string digits(text);
    for (char& c : digits)
        if (c == 'D' || c == 'd') c = 'E';
    const char* begin = digits.data();
    if (*begin == '+') ++begin;
    auto [end, error] = std::from_chars(begin, digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return Field::bad;
    return Field::value;
}

std::optional<double> read_version(std::string_view line) {
    double version = 0;
    if (read_field(columns(line, 0, 9), version) != Field::value) return std::nullopt;
    return version;
}

// The file type (column 21) and satellite system (column 41) of a
// navigation file's first line.
struct Header {
    double version = 0;
    char file_type = ' ';
    char system = ' ';
};

std::optional<Header> header_of(std::string_view first_line) {
    if (!has_label(first_line, version_label)) return std::nullopt;
    auto version = read_version(first_line);
    if (!version || *version < 2 || *version >= 5) return std::nullopt;
    Header h;
    h.version = *version;
    h.file_type = first_line.size() > 20 ? first_line[20] : ' ';
    h.system = first_line.size() > 40 ? first_line[40] : ' ';
    bool navigation = h.version < 3 ? std::string_view("NGHEJ").find(h.file_type) != std::string_view::npos
                                    : h.file_type == 'N';
    if (!navigation) return std::nullopt;
    return h;
}

std::string system_name(char system) {
    if (const gnss::System* s = gnss::system_of(system)) return std::string(s->name);
    return std::string("system ") + system;
}

// The system of every record of a version 2 file, by its file type.
char version_2_system(char file_type) {
    switch (file_type) {
    case 'N': return 'G';
    case 'G': return 'R';
    case 'H': return 'S';
    default: return file_type;  // E Galileo, J QZSS
    }
}

// A record: its lines (the 4.x "> EPH" line not among them) and, for 4.x,
// the message type of its "> " line.
struct Record {
    long first_line = 0;
    std::vector<std::string> lines;
    std::string message;   // 4.x: "EPH", "STO", ...
    std::string type;      // 4.x: "LNAV", "INAV", ...
};

// Where the fields of a record's lines stand in this version.
struct Layout {
    std::size_t id_width;      // "G01" or " 1"
    std::size_t first_field;   // column of the first clock field on the first line
    std::size_t orbit_field;   // column of the first field on the other lines
};

constexpr Layout version_2_layout{2, 22, 3};
constexpr Layout version_3_layout{3, 23, 4};
// RINEX 2.12 QZSS files begin each record with the system letter and the
// PRN ("J 1"), in the columns of version 3.
constexpr Layout version_2_lettered_layout = version_3_layout;

bool lettered(std::string_view first_line) {
    return !first_line.empty() && first_line[0] >= 'A' && first_line[0] <= 'Z';
}

// The calendar date of the epoch text ("yy mm dd hh mi ss.s" or
// "yyyy mm dd hh mi ss") in seconds since 1980-01-06 00:00:00 of the same
// scale.
std::optional<double> epoch_seconds(std::string_view text, bool two_digit_year) {
    std::istringstream in{std::string(text)};
    long year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    if (!(in >> year >> month >> day >> hour >> minute >> second)) return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    if (two_digit_year) {
        if (year < 0 || year > 99) return std::nullopt;
        year += year >= 80 ? 1900 : 2000;
    }
    if (year < 1980 || year > 2200 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second >= 61)
        return std::nullopt;
    using namespace std::chrono;
    year_month_day date{std::chrono::year{static_cast<int>(year)}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}};
    if (month < 1 || month > 12 || day < 1 || day > 31 || !date.ok()) return std::nullopt;
    double days = static_cast<double>((sys_days(date) - sys_days(std::chrono::year{1980} / January / 6)).count());
    return days * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

// The reference time of week placed in the week that holds the clock epoch
// (or the one before or after, whichever lies nearest).
double reference_time(double epoch_seconds_of_scale, double seconds_of_week) {
    double week_start =
        std::floor(epoch_seconds_of_scale / time_scale::seconds_per_gps_week) * time_scale::seconds_per_gps_week;
    double t = week_start + seconds_of_week;
    if (t - epoch_seconds_of_scale > time_scale::seconds_per_gps_week / 2) t -= time_scale::seconds_per_gps_week;
    if (epoch_seconds_of_scale - t > time_scale::seconds_per_gps_week / 2) t += time_scale::seconds_per_gps_week;
    return t;
}

// The fit interval of a record (line 7, second field), in hours: for GPS in
// hours, 0 when not known, meaning 4 hours; for QZSS a flag, 0 for 2 hours,
// 1 for more.
double fit_interval_h(char system, double fit_value, bool given) {
    if (system == 'J') {
        if (given && fit_value > 1 && fit_value <= 168) return fit_value;
        return given && fit_value == 1 ? 4 : 2;
    }
    return given && fit_value > 0 && fit_value <= 168 ? fit_value : 4;
}

// The next line and its number; false at the end. Lines over the suite's
// limit never come out of it.
using LineSource = std::function<bool(std::string_view& line, long& number)>;

class Parser {
public:
    Parser(LineSource next_line, const GpsMinusUtc& gps_minus_utc)
        : next_line_(std::move(next_line)), gps_minus_utc_(gps_minus_utc) {}

    std::variant<NavigationFile, std::string> run() {
        std::string_view line;
        long number = 0;
        if (!next_line_(line, number)) return std::string("the file is empty");
        auto header = header_of(line);
        if (!header) return at_line(number, "not a RINEX navigation file (no navigation \"RINEX VERSION / TYPE\" line)");
        header_ = *header;
        file_.version = header_.version;
        bool header_ended = false;
        while (!header_ended && next_line_(line, number)) header_ended = has_label(line, end_of_header_label);
        if (!header_ended) return at_line(number, "no END OF HEADER line");
        // Each record is read once the line that starts the next one, or
        // the end, shows it whole.
        std::optional<Record> record;
        while (next_line_(line, number)) {
            if (trimmed(line).empty()) continue;
            if (starts_record(line)) {
                if (record)
                    if (auto problem = read_record(*record)) return *problem;
                record = Record{};
                record->first_line = number;
                if (version_4()) {
                    std::istringstream in{std::string(line.substr(1))};
                    std::string satellite;
                    in >> record->message >> satellite >> record->type;
                    if (record->message.empty()) return at_line(number, "a \"> \" line without its message type");
                } else {
                    record->lines.emplace_back(line);
                }
            } else if (!record) {
                return at_line(number, "a line outside any record");
            } else {
                record->lines.emplace_back(line);
            }
        }
        if (record)
            if (auto problem = read_record(*record)) return *problem;
        return std::move(file_);
    }

private:
    bool version_2() const { return header_.version < 3; }
    bool version_4() const { return header_.version >= 4; }
    const Layout& layout(std::string_view first_line) const {
        if (!version_2()) return version_3_layout;
        return lettered(first_line) ? version_2_lettered_layout : version_2_layout;
    }

    bool starts_record(std::string_view line) const {
        if (version_4()) return !line.empty() && line[0] == '>';
        if (version_2()) return line.size() > 1 && (lettered(line) || line[1] != ' ');
        return !line.empty() && line[0] != ' ';
    }

    // A record that repeats an earlier one character for character (a
    // merged file holds the same broadcast from several stations).
    bool seen_before(const Record& r) {
        std::string text;
        for (const std::string& line : r.lines) text += line + '\n';
        return !seen_records_.insert(std::move(text)).second;
    }

    // The kind of a record, by its message type (4.x) or its system.
    std::string kind_of(const Record& r, char system, int prn, std::optional<double> data_sources) const {
        if (version_4()) {
            if (r.message != "EPH") return r.message + " message";
            if (system == 'S') return "SBAS";
            if (r.type == "INAV") return "Galileo I/NAV";
            if (r.type == "FNAV") return "Galileo F/NAV";
            return system_name(system) + " " + r.type;
        }
        switch (system) {
        case 'G': return "GPS LNAV";
        case 'J': return "QZSS LNAV";
        case 'E': {  // data sources, a 10-bit field: bit 1 is F/NAV E5a, the others I/NAV
            bool f_nav = data_sources && *data_sources >= 0 && *data_sources < 1024 &&
                         (static_cast<int>(*data_sources) & 2);
            return f_nav ? "Galileo F/NAV" : "Galileo I/NAV";
        }
        case 'C': return gnss::beidou_geostationary(prn) ? "BeiDou D2" : "BeiDou D1";
        case 'R': return "GLONASS FDMA";
        case 'S': return "SBAS";
        case 'I': return "NavIC LNAV";
        }
        return system_name(system);
    }

    static bool kept(const std::string& kind) {
        return kind == "GPS LNAV" || kind == "QZSS LNAV" || kind == "Galileo I/NAV" || kind == "Galileo F/NAV" ||
               kind == "BeiDou D1" || kind == "BeiDou D2" || kind == "NavIC LNAV";
    }

    // A 4.x EOP message: its epoch and x, x', x'' on the first line, y on
    // the second, the transmission time, dUT1 (s), its rate (s/day) and
    // second derivative on the third, each D19.12 after four blanks (the
    // second line after 23). UT1-UTC is kept when the three lines hold
    // numbers and it lies within a second; otherwise the message is only
    // counted. The epoch is read as UTC: the system scales lie seconds from
    // it, which move UT1-UTC by microseconds.
    void read_earth_orientation(const Record& r) {
        if (r.lines.size() < 3) return;
        auto epoch = epoch_seconds(columns(r.lines[0], 4, 19), false);
        double ut1_utc = 0, rate = 0;
        if (!epoch || read_field(columns(r.lines[2], 4 + field_width, field_width), ut1_utc) != Field::value ||
            read_field(columns(r.lines[2], 4 + 2 * field_width, field_width), rate) != Field::value ||
            !(std::fabs(ut1_utc) < time_scale::largest_ut1_utc_s))
            return;
        file_.ut1_records.push_back({time_scale::mjd_of_utc_seconds(*epoch), ut1_utc, rate,
                                     "the file's EOP message (line " + std::to_string(r.first_line) + ")"});
    }

    std::optional<std::string> read_record(const Record& r) {
        if (version_4() && r.message != "EPH") {
            ++file_.records[kind_of(r, ' ', 0, std::nullopt)];
            if (r.message == "EOP") read_earth_orientation(r);
            return std::nullopt;
        }
        long body_line = version_4() ? r.first_line + 1 : r.first_line;
        if (r.lines.empty()) return at_line(r.first_line, "a record without its lines");
        std::string_view first = r.lines[0];
        char system = ' ';
        int prn = 0;
        std::string_view id = columns(first, 0, layout(first).id_width);
        std::string_view number_text = id;
        if (version_2() && !lettered(first)) {
            system = version_2_system(header_.file_type);
        } else {
            system = id.empty() ? ' ' : id[0];
            if (system == ' ') system = 'G';
            number_text = id.substr(std::min<std::size_t>(1, id.size()));
        }
        number_text = trimmed(number_text);
        auto [end, error] = std::from_chars(number_text.data(), number_text.data() + number_text.size(), prn);
        // GLONASS slot 0 is read, to be set aside with its reason.
        if (number_text.empty() || error != std::errc() || end != number_text.data() + number_text.size() ||
            prn < (system == 'R' ? 0 : 1))
            return at_line(body_line, "no satellite number in \"" + std::string(id) + "\"");
        if (system == 'J' && prn > 192) prn -= 192;

        // Galileo's data sources decide its kind before the record is read.
        std::optional<double> data_sources;
        if (system == 'E' && r.lines.size() > 5) {
            double value = 0;
            if (read_field(columns(r.lines[5], layout(first).orbit_field + field_width, field_width), value) ==
                Field::value)
                data_sources = value;
        }
        std::string kind = kind_of(r, system, prn, data_sources);
        ++file_.records[kind];
        if (kind == "GLONASS FDMA") return gps_minus_utc_ ? read_glonass(r, body_line, prn, kind) : std::nullopt;
        if (!kept(kind)) return std::nullopt;
        return read_ephemeris(r, body_line, system, prn, kind);
    }

    std::optional<std::string> read_ephemeris(const Record& r, long body_line, char system, int prn,
                                              const std::string& kind) {
        constexpr std::size_t orbit_lines = 7;
        std::string label = kind + " record of " + system + (prn < 10 ? "0" : "") + std::to_string(prn);
        if (r.lines.size() < orbit_lines + 1)
            return at_line(body_line, label + " is cut short: " + std::to_string(r.lines.size()) + " of " +
                                          std::to_string(orbit_lines + 1) + " lines");
        if (r.lines.size() > orbit_lines + 1)
            return at_line(body_line + static_cast<long>(orbit_lines) + 1, label + " has more than 8 lines");

        std::string_view first = r.lines[0];
        const Layout& layout = this->layout(first);
        std::size_t epoch_from = layout.id_width;
        auto epoch = epoch_seconds(columns(first, epoch_from, layout.first_field - epoch_from), version_2());
        if (!epoch) return at_line(body_line, label + ": the epoch is no date");
        file_.record_epochs_s.push_back(*epoch);

        // The fields the orbit needs: lines 1 to 4, the inclination rate
        // and the fit interval; the clock, health and group delay fields
        // are not looked at.
        std::array<std::array<double, 4>, orbit_lines + 1> v{};
        std::array<std::array<Field, 4>, orbit_lines + 1> state{};
        auto needed = [](std::size_t k, std::size_t j) {
            return (k >= 1 && k <= 4) || (k == 5 && j == 0) || (k == 7 && j == 1);
        };
        for (std::size_t k = 1; k <= orbit_lines; ++k)
            for (std::size_t j = 0; j < 4; ++j) {
                if (!needed(k, j)) continue;
                std::string_view text = columns(r.lines[k], layout.orbit_field + j * field_width, field_width);
                state[k][j] = read_field(text, v[k][j]);
                long number = body_line + static_cast<long>(k);
                if (state[k][j] == Field::bad)
                    return at_line(number, label + ": \"" + std::string(trimmed(text)) + "\" is no number");
                if (state[k][j] == Field::blank && k <= 5)
                    return at_line(number, label + ": field " + std::to_string(j + 1) + " is blank");
            }

        gnss::KeplerianEphemeris k;
        k.system = system;
        k.prn = prn;
        k.crs_m = v[1][1];
        k.delta_n_rad_per_s = v[1][2];
        k.m0_rad = v[1][3];
        k.cuc_rad = v[2][0];
        k.eccentricity = v[2][1];
        k.cus_rad = v[2][2];
        k.sqrt_a_m = v[2][3];
        k.toe_s = v[3][0];
        k.cic_rad = v[3][1];
        k.omega0_rad = v[3][2];
        k.cis_rad = v[3][3];
        k.i0_rad = v[4][0];
        k.crc_m = v[4][1];
        k.omega_rad = v[4][2];
        k.omega_dot_rad_per_s = v[4][3];
        k.idot_rad_per_s = v[5][0];
        k.fit_interval_h = fit_interval_h(system, v[7][1], state[7][1] == Field::value);

        if (!(k.sqrt_a_m > 0)) return at_line(body_line + 2, label + ": the square root of A is not positive");
        if (!(k.eccentricity >= 0 && k.eccentricity < 1))
            return at_line(body_line + 2, label + ": the eccentricity is outside [0, 1)");
        if (!(k.toe_s >= 0 && k.toe_s < time_scale::seconds_per_gps_week))
            return at_line(body_line + 3, label + ": the time of ephemeris is outside the week");

        // BeiDou dates its records in BeiDou time, the others in GPS time
        // (Galileo system time keeps GPS time's weeks and seconds); the
        // week is the one of toe nearest the clock epoch.
        double reference = reference_time(*epoch, k.toe_s);
        k.week = static_cast<int>(std::floor(reference / time_scale::seconds_per_gps_week));
        if (system == 'C') k.week -= time_scale::gps_week_of_beidou_week_zero;

        k.place = gnss::Place::at_line(body_line);
        gnss::Ephemeris e;
        e.system = system;
        e.prn = prn;
        e.kind = kind;
        e.place = k.place;
        // The record's clock epoch on the GPS scale (BeiDou's in BDT).
        e.epoch_gps_seconds = *epoch + (system == 'C' ? time_scale::gps_minus_beidou_time_s : 0.0);
        e.broadcast = gnss::broadcast_ephemeris(k);
        if (!seen_before(r)) file_.ephemerides.push_back(std::move(e));
        return std::nullopt;
    }

    // A GLONASS record: the epoch (tb in UTC) with -tau_n, gamma_n and the
    // frame time, then X, Y and Z with their rates and lunisolar
    // accelerations, the health, the frequency channel and the age of the
    // data; from 3.05 on a fifth line of status flags, the group delay
    // difference, the accuracy index and the health flags.
    std::optional<std::string> read_glonass(const Record& r, long body_line, int slot, const std::string& kind) {
        constexpr std::size_t orbit_lines = 3;
        std::size_t most_lines = header_.version >= 3.05 ? orbit_lines + 2 : orbit_lines + 1;
        std::string label = kind + " record of R" + (slot < 10 ? "0" : "") + std::to_string(slot);
        if (r.lines.size() < orbit_lines + 1)
            return at_line(body_line, label + " is cut short: " + std::to_string(r.lines.size()) + " of " +
                                          std::to_string(most_lines) + " lines");
        if (r.lines.size() > most_lines)
            return at_line(body_line + static_cast<long>(most_lines),
                           label + " has more than " + std::to_string(most_lines) + " lines");

        std::string_view first = r.lines[0];
        const Layout& layout = this->layout(first);
        auto epoch = epoch_seconds(columns(first, layout.id_width, layout.first_field - layout.id_width), version_2());
        if (!epoch) return at_line(body_line, label + ": the epoch is no date");
        file_.record_epochs_s.push_back(*epoch);

        std::array<std::array<double, 4>, orbit_lines> v{};
        for (std::size_t k = 0; k < orbit_lines; ++k)
            for (std::size_t j = 0; j < 4; ++j) {
                std::string_view text = columns(r.lines[k + 1], layout.orbit_field + j * field_width, field_width);
                long number = body_line + static_cast<long>(k) + 1;
                Field state = read_field(text, v[k][j]);
                if (state == Field::bad)
                    return at_line(number, label + ": \"" + std::string(trimmed(text)) + "\" is no number");
                if (state == Field::blank)
                    return at_line(number, label + ": field " + std::to_string(j + 1) + " is blank");
            }
        // Whole numbers; a value too large for an int stays out of range.
        auto whole = [](double x) { return std::fabs(x) < 1e6 ? static_cast<int>(std::lround(x)) : 1000000; };

        gnss::GlonassEphemeris g;
        g.slot = slot;
        for (std::size_t k = 0; k < orbit_lines; ++k) {
            g.position_km[k] = v[k][0];
            g.velocity_km_per_s[k] = v[k][1];
            g.acceleration_km_per_s2[k] = v[k][2];
        }
        g.health = whole(v[0][3]);
        g.frequency_channel = whole(v[1][3]);
        g.age_days = whole(v[2][3]);
        g.reference_gps_seconds = *epoch + gps_minus_utc_(*epoch);
        g.reference_utc_seconds = *epoch;
        g.place = gnss::Place::at_line(body_line);
        // The clock and the flags are not needed for the orbit: each is
        // taken when it reads as a number and otherwise left as it is.
        auto optional_field = [&](std::string_view line, std::size_t from, double& value) {
            double read = 0;
            if (read_field(columns(line, from, field_width), read) == Field::value) value = read;
        };
        double minus_tau = 0;
        optional_field(first, layout.first_field, minus_tau);
        g.clock_bias_s = -minus_tau;
        optional_field(first, layout.first_field + field_width, g.relative_frequency_bias);
        optional_field(first, layout.first_field + 2 * field_width, g.message_frame_utc_week_s);
        if (r.lines.size() > orbit_lines + 1) {
            std::array<double, 4> flags{0, 0, 15, 0};
            for (std::size_t j = 0; j < 4; ++j)
                optional_field(r.lines[orbit_lines + 1], layout.orbit_field + j * field_width, flags[j]);
            g.flags = glonass_frame_flags(whole(flags[0]), flags[1], whole(flags[2]), whole(flags[3]));
        }
        gnss::Ephemeris e;
        e.system = 'R';
        e.prn = slot;
        e.kind = kind;
        e.place = g.place;
        e.epoch_gps_seconds = g.reference_gps_seconds;  // the record's epoch is tb itself
        e.broadcast.orbit = g;
        // Records come every 30 minutes; one may be missed.
        e.broadcast.fit_half_interval_s = 1800;
        file_.ephemerides.push_back(std::move(e));
        return std::nullopt;
    }

    LineSource next_line_;
    const GpsMinusUtc& gps_minus_utc_;
    Header header_;
    NavigationFile file_;
    std::unordered_set<std::string> seen_records_;
};

} // namespace

bool looks_like_rinex_navigation(std::string_view head) {
    return header_of(head.substr(0, std::min(head.find('\n'), head.size()))).has_value() ||
           (head.find('\r') != std::string_view::npos &&
            header_of(head.substr(0, head.find('\r'))).has_value());
}

std::variant<NavigationFile, std::string> parse_navigation(const std::vector<std::string>& lines,
                                                           const GpsMinusUtc& gps_minus_utc) {
    std::size_t next = 0;
    return Parser(
               [&](std::string_view& line, long& number) {
                   while (next < lines.size() && lines[next].size() > text::line_limit) ++next;
                   if (next == lines.size()) return false;
                   line = lines[next++];
                   number = static_cast<long>(next);
                   return true;
               },
               gps_minus_utc)
        .run();
}

std::variant<NavigationFile, std::string> read_navigation(text::LineReader& reader, const std::string& name,
                                                          const GpsMinusUtc& gps_minus_utc) {
    auto file = Parser(
                    [&](std::string_view& line, long& number) {
                        text::LineReader::Next next = reader.next();
                        while (next == text::LineReader::Next::long_line) next = reader.next();
                        number = reader.line_number();
                        line = reader.line();
                        return next == text::LineReader::Next::line;
                    },
                    gps_minus_utc)
                    .run();
    if (reader.error_number() != 0) return "cannot read " + name + ": " + reader.error_text();
    if (auto* why = std::get_if<std::string>(&file)) return name + ", " + *why;
    return file;
}

std::variant<NavigationFile, std::string> read_navigation_file(const std::string& path,
                                                               const GpsMinusUtc& gps_minus_utc) {
    text::LineReader reader;
    if (!reader.open(path)) return "cannot open " + path + ": " + std::strerror(errno);
    if (text::looks_like_gzip(reader.head(2))) reader.decode_rest(text::gzip_decoder());
    return read_navigation(reader, path, gps_minus_utc);
}

int element_set_prn(char system, int prn) { return system == 'J' ? prn + 192 : prn; }

} // namespace rinex
