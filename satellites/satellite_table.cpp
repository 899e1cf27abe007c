#include "satellites/satellite_table.h"

#include "text/line_reader.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

namespace satellites {
namespace {

constexpr std::string_view identifier_block = "SATELLITE/IDENTIFIER";
constexpr std::string_view prn_block = "SATELLITE/PRN";
constexpr int ctrl_z = 0x1A;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

int number_of(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// Columns first..last of a line, counted from 1; shorter when the line ends
// inside them.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

// A space vehicle number: a system letter and three digits, "G063".
bool svn_well_formed(std::string_view svn) {
    return svn.size() == 4 && is_upper(svn[0]) && all_digits(svn.substr(1));
}

// "2011-036A": launch year, launch number of the year, piece (one or two letters).
bool cospar_id_well_formed(std::string_view id) {
    if (id.size() < 9 || id.size() > 10 || id[4] != '-') return false;
    if (!all_digits(id.substr(0, 4)) || !all_digits(id.substr(5, 3))) return false;
    for (char c : id.substr(8))
        if (!is_upper(c)) return false;
    return true;
}

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year;

constexpr sys_days gps_epoch_day = sys_days(std::chrono::year_month_day(year(1980), std::chrono::January, std::chrono::day(6)));

std::optional<sys_days> day_of_year(int y, int day_number) {
    int length = year(y).is_leap() ? 366 : 365;
    if (day_number < 1 || day_number > length) return std::nullopt;
    return sys_days(year(y) / std::chrono::January / 1) + days(day_number - 1);
}

std::string iso_date(sys_days day) {
    std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The creation date of the header line "%=SNX 2.02 DLR 26:035:25117 ...":
// two-digit years 50..99 are 19xx, the others 20xx.
std::string creation_date(std::string_view header) {
    std::string_view when = columns(header, 16, 27);
    if (when.size() != 12 || when[2] != ':' || when[6] != ':') return {};
    if (!all_digits(when.substr(0, 2)) || !all_digits(when.substr(3, 3))) return {};
    int yy = number_of(when.substr(0, 2));
    auto day = day_of_year(yy >= 50 ? 1900 + yy : 2000 + yy, number_of(when.substr(3, 3)));
    return day ? iso_date(*day) : std::string();
}

// The release number of "DESCRIPTION  IGS satellite meta data ..., release 2404".
std::string release_number(std::string_view line) {
    std::size_t at = line.find("release ");
    if (at == std::string_view::npos) return {};
    return std::string(trimmed(line.substr(at + 8)));
}

} // namespace

std::string TableError::message() const {
    if (line == 0) return reason;
    return "line " + std::to_string(line) + ": " + reason;
}

std::optional<double> sinex_time_gps_seconds(std::string_view text) {
    if (text == "0000:000:00000") return std::numeric_limits<double>::infinity();
    if (text.size() != 14 || text[4] != ':' || text[8] != ':') return std::nullopt;
    std::string_view y = text.substr(0, 4), d = text.substr(5, 3), s = text.substr(9, 5);
    if (!all_digits(y) || !all_digits(d) || !all_digits(s)) return std::nullopt;
    auto day = day_of_year(number_of(y), number_of(d));
    int seconds = number_of(s);
    if (!day || number_of(y) == 0 || seconds > 86400) return std::nullopt;
    return static_cast<double>((*day - gps_epoch_day).count()) * 86400.0 + seconds;
}

std::optional<SystemPrn> system_prn_of_almanac(int almanac_prn) {
    if (almanac_prn >= 1 && almanac_prn <= 63) return SystemPrn{'G', almanac_prn};
    if (almanac_prn >= 193 && almanac_prn <= 202) return SystemPrn{'J', almanac_prn - 192};
    return std::nullopt;
}

std::optional<Satellite> SatelliteTable::by_svn(std::string_view svn) const {
    auto found = index_by_svn_.find(std::string(svn));
    if (found == index_by_svn_.end()) return std::nullopt;
    return satellites_[found->second];
}

std::optional<Satellite> SatelliteTable::holder_of(char system, int prn, double gps_seconds) const {
    const PrnAssignment* holder = nullptr;
    for (const PrnAssignment& a : assignments_) {
        if (a.system != system || a.prn != prn || !(a.valid_from <= gps_seconds && gps_seconds < a.valid_to)) continue;
        // Where two entries overlap, the later assignment holds.
        if (!holder || a.valid_from > holder->valid_from) holder = &a;
    }
    if (!holder) return std::nullopt;
    if (auto satellite = by_svn(holder->svn)) return satellite;
    return Satellite{holder->svn, {}, 0, {}};
}

// Takes the lines of a table one by one and builds it, or stops at the first
// malformed line of the two blocks it reads.
class TableBuilder {
public:
    // False when the line refuses the table (see error()).
    bool take_line(std::string_view line, long number) {
        if (number == 1 && line.starts_with("%=SNX")) date_ = creation_date(line);
        if (line.empty() || line[0] == '*') return true;
        if (line[0] == '+' || line[0] == '-') return take_block_line(line, number);
        if (block_ == "FILE/REFERENCE" && release_.empty() && trimmed(line).starts_with("DESCRIPTION"))
            release_ = release_number(line);
        if (block_ == identifier_block) return take_identifier(line, number);
        if (block_ == prn_block) return take_assignment(line, number);
        return true;
    }

    // A line longer than the reader takes.
    bool take_long_line(long number) {
        if (block_ != identifier_block && block_ != prn_block) return true;
        return refuse(number, "longer than " + std::to_string(text::line_limit) + " bytes");
    }

    // False when the table as a whole is incomplete.
    bool finish(long last_line) {
        if (!block_.empty()) return refuse(last_line, "the file ends inside the " + block_ + " block");
        if (!seen_identifiers_) return refuse(0, "no SATELLITE/IDENTIFIER block: not a satellite metadata file");
        if (!seen_assignments_) return refuse(0, "no SATELLITE/PRN block: not a satellite metadata file");
        std::string& text = table_.release_;
        if (!release_.empty()) text = "release " + release_;
        if (!date_.empty()) text += (text.empty() ? "of " : " of ") + date_;
        if (text.empty()) text = "of unknown release";
        return true;
    }

    const TableError& error() const { return error_; }
    SatelliteTable take_table() { return std::move(table_); }

private:
    bool refuse(long number, std::string reason) {
        error_ = TableError{number, std::move(reason)};
        return false;
    }

    bool take_block_line(std::string_view line, long number) {
        std::string_view name = trimmed(line.substr(1));
        if (line[0] == '+') {
            if (!block_.empty()) return refuse(number, "the " + block_ + " block has no end line");
            block_ = std::string(name);
            if (block_ == identifier_block) seen_identifiers_ = true;
            if (block_ == prn_block) seen_assignments_ = true;
            return true;
        }
        if (name != block_) return refuse(number, "end of the " + std::string(name) + " block, which is not open");
        block_.clear();
        return true;
    }

    //  G063 2011-036A  37753 GPS-IIF         Launched 2011-07-16; NAVSTAR 66
    // SVN in columns 2-5, COSPAR ID 7-16, catalogue number 17-22 (right
    // aligned), block 24-38; either of the middle two may be blank.
    bool take_identifier(std::string_view line, long number) {
        if (line.size() < 22) return refuse(number, "shorter than its 22 columns of SVN, COSPAR ID and catalogue number");
        if (line[0] != ' ' || line[5] != ' ' || (line.size() > 22 && line[22] != ' '))
            return refuse(number, "a field is not in its columns");
        Satellite s;
        s.svn = std::string(columns(line, 2, 5));
        if (!svn_well_formed(s.svn)) return refuse(number, "the SVN is not of the form G063");
        std::string_view id = trimmed(columns(line, 7, 16));
        if (!id.empty() && !cospar_id_well_formed(id))
            return refuse(number, "the COSPAR ID is not of the form 2011-036A");
        s.cospar_id = std::string(id);
        std::string_view catalogue = columns(line, 17, 22);
        while (!catalogue.empty() && catalogue.front() == ' ') catalogue.remove_prefix(1);
        if (!catalogue.empty() && !all_digits(catalogue))
            return refuse(number, "the catalogue number is not a number right-aligned in columns 17-22");
        s.catalogue_number = catalogue.empty() ? 0 : number_of(catalogue);
        s.block = std::string(trimmed(columns(line, 24, 38)));
        if (table_.index_by_svn_.contains(s.svn)) return refuse(number, "SVN " + s.svn + " is listed twice");
        table_.index_by_svn_.emplace(s.svn, table_.satellites_.size());
        table_.satellites_.push_back(std::move(s));
        return true;
    }

    //  G063 2011:197:00000 2024:103:00000 G01
    // SVN in columns 2-5, valid from 7-20, valid to 22-35, PRN 37-39.
    bool take_assignment(std::string_view line, long number) {
        if (line.size() < 39) return refuse(number, "shorter than its 39 columns of SVN, times and PRN");
        if (line[0] != ' ' || line[5] != ' ' || line[20] != ' ' || line[35] != ' ' ||
            (line.size() > 39 && line[39] != ' '))
            return refuse(number, "a field is not in its columns");
        PrnAssignment a;
        a.svn = std::string(columns(line, 2, 5));
        if (!svn_well_formed(a.svn)) return refuse(number, "the SVN is not of the form G063");
        auto from = sinex_time_gps_seconds(columns(line, 7, 20));
        if (!from || *from == std::numeric_limits<double>::infinity())
            return refuse(number, "the valid-from time is not a date of the form 2011:197:00000");
        auto to = sinex_time_gps_seconds(columns(line, 22, 35));
        if (!to) return refuse(number, "the valid-to time is not of the form 2011:197:00000");
        if (!(*from < *to)) return refuse(number, "the valid-to time is not after the valid-from time");
        std::string_view prn = columns(line, 37, 39);
        if (!is_upper(prn[0]) || !all_digits(prn.substr(1))) return refuse(number, "the PRN is not of the form G01");
        a.valid_from = *from;
        a.valid_to = *to;
        a.system = prn[0];
        a.prn = number_of(prn.substr(1));
        table_.assignments_.push_back(std::move(a));
        return true;
    }

    SatelliteTable table_;
    TableError error_;
    std::string block_;  // the open block, empty between blocks
    std::string release_;
    std::string date_;
    bool seen_identifiers_ = false;
    bool seen_assignments_ = false;
};

namespace {

std::variant<SatelliteTable, TableError> result_of(TableBuilder& builder) {
    return builder.error().reason.empty() ? std::variant<SatelliteTable, TableError>(builder.take_table())
                                          : std::variant<SatelliteTable, TableError>(builder.error());
}

} // namespace

std::variant<SatelliteTable, TableError> read_satellite_table(std::istream& in) {
    TableBuilder builder;
    std::streambuf* source = in.rdbuf();
    std::string line;
    long number = 0;
    bool too_long = false;
    bool started = false;  // a byte of the next line has been read
    bool ok = true;
    for (int c = source ? source->sbumpc() : EOF; ok; c = source->sbumpc()) {
        if (c == ctrl_z) c = EOF;  // ends a DOS text file, as for every reader of the suite
        if (c == EOF && !started) break;
        if (c == EOF || c == '\n') {
            ++number;
            ok = too_long ? builder.take_long_line(number) : builder.take_line(line, number);
            line.clear();
            too_long = started = false;
            if (c == EOF) break;
            continue;
        }
        started = true;
        if (c == '\r' || too_long) continue;
        if (line.size() == text::line_limit) {
            too_long = true;
            line.clear();
            continue;
        }
        line += static_cast<char>(c);
    }
    if (ok) builder.finish(number);
    return result_of(builder);
}

std::variant<SatelliteTable, TableError> read_satellite_table_file(const std::string& path) {
    text::LineReader reader;
    switch (reader.open_regular(path)) {
    case text::LineReader::RegularOpen::opened: break;
    case text::LineReader::RegularOpen::cannot_open: return TableError{0, path + ": " + std::strerror(errno)};
    case text::LineReader::RegularOpen::not_regular: return TableError{0, path + " is not a regular file"};
    }
    TableBuilder builder;
    bool ok = true;
    for (text::LineReader::Next next = reader.next(); ok && next != text::LineReader::Next::end; next = reader.next())
        ok = next == text::LineReader::Next::line ? builder.take_line(reader.line(), reader.line_number())
                                                   : builder.take_long_line(reader.line_number());
    // A read error is no end of the table: what was read may lack PRNs.
    if (ok && reader.error_number() != 0) return TableError{0, path + ": " + std::strerror(reader.error_number())};
    if (ok) builder.finish(reader.line_number());
    return result_of(builder);
}

} // namespace satellites
