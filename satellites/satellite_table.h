// The IGS satellite metadata table (SINEX): which satellite held which PRN
// of which navigation system, and when, with the satellite's COSPAR ID and
// catalogue number.
//
// Two blocks are read, by the columns of the file:
//   +SATELLITE/IDENTIFIER
//    G063 2011-036A  37753 GPS-IIF         Launched 2011-07-16; NAVSTAR 66
//   +SATELLITE/PRN
//    G063 2011:197:00000 2024:103:00000 G01
// Lines that start with "*" are comments; every other block is passed over.
//
// Times YYYY:DDD:SSSSS (year, day of the year from 1, seconds of the day) are
// read on the GPS time scale, as seconds since 1980-01-06 00:00:00, without a
// leap-second correction: the table dates its PRN changes to the day, and the
// offset of at most 18 s matters only for an instant that close to a change.
// A valid-to of 0000:000:00000 means the assignment still holds.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace satellites {

struct Satellite {
    std::string svn;              // "G063"
    std::string cospar_id;        // "2011-036A"
    long catalogue_number = 0;    // 37753; 0 when the table gives none
    std::string block;            // "GPS-IIF"
};

// Why a table was refused: the line (0 for the file as a whole) and why.
struct TableError {
    long line = 0;
    std::string reason;
    std::string message() const;  // "line 940: the COSPAR ID is not of the form 2011-036A"
};

// One PRN assignment of the SATELLITE/PRN block.
struct PrnAssignment {
    std::string svn;
    double valid_from = 0;  // seconds since 1980-01-06 00:00:00, GPS scale
    double valid_to = 0;    // infinity while the assignment still holds
    char system = 0;        // 'G', 'R', 'E', 'C', 'J', 'I', ...
    int prn = 0;
};

class SatelliteTable {
public:
    // The satellite that held the PRN of a system ('G', 'E', 'C', 'J', 'R', ...)
    // at an instant in seconds since 1980-01-06 00:00:00 on the GPS scale:
    // valid_from <= t < valid_to. A satellite that the identifier block does
    // not list comes back with its SVN alone.
    std::optional<Satellite> holder_of(char system, int prn, double gps_seconds) const;
    std::optional<Satellite> by_svn(std::string_view svn) const;
    // The table's release and creation date, for messages: "release 2404 of
    // 2026-02-04" ("of 2026-02-04" without a release number).
    const std::string& release() const { return release_; }

    std::size_t satellite_count() const { return satellites_.size(); }
    const std::vector<PrnAssignment>& assignments() const { return assignments_; }

private:
    friend class TableBuilder;
    std::vector<Satellite> satellites_;
    std::unordered_map<std::string, std::size_t> index_by_svn_;
    std::vector<PrnAssignment> assignments_;
    std::string release_;
};

// Reads the table's lines as every reader of the suite does: carriage
// returns dropped, a Ctrl-Z ends the text, a line longer than
// text::line_limit is passed over (and refuses the table inside its blocks).
std::variant<SatelliteTable, TableError> read_satellite_table(std::istream& in);
// The same from a file, read only when it is a regular file: a FIFO or a
// device is never opened. A file that cannot be opened or read, or is not
// a regular file, gives line 0 and the reason.
std::variant<SatelliteTable, TableError> read_satellite_table_file(const std::string& path);

// A SINEX time YYYY:DDD:SSSSS as seconds since 1980-01-06 00:00:00 (see
// above); infinity for 0000:000:00000, nothing for text of another form or
// a day or second outside its year or day.
std::optional<double> sinex_time_gps_seconds(std::string_view text);

// The navigation system and PRN that an almanac's PRN stands for: 1..63 are
// GPS ('G'), 193..202 are QZSS J01..J10. Nothing for other numbers.
struct SystemPrn {
    char system = 0;
    int prn = 0;
};
std::optional<SystemPrn> system_prn_of_almanac(int almanac_prn);

} // namespace satellites
