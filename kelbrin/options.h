// The converter's command line: `kelbrin [options] [week | path] [full week | path]`.
#pragma once

#include "console/command_line.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

struct Options {
    bool fit = false;                           // --fit: fitted element sets
    std::string output_name = "GPS.TLE";        // -o FILE, --output FILE
    int file_week = -1;                         // 0..1023, names YUMA<week>.TXT; -1: not given
    std::optional<std::int64_t> full_week;      // 1024..4095: the era of every record's week
    std::optional<std::string> almanac_path;    // the almanac, read instead of YUMA<week>.TXT
    // Who is who and OMM output.
    bool identify = false;                      // --identify (also implied by --satellites)
    std::optional<std::string> satellites_path; // --satellites FILE: the satellite table to read
    std::optional<std::string> omm_name;        // --omm FILE: the sets as OMM too
    // --with FILE, repeatable: further sources beside the almanac (or RINEX
    // file) of the operands; each satellite's set comes from the most
    // accurate of them.
    std::vector<std::string> with_paths;
    // --ut1-utc SECONDS: UT1-UTC for the fits when the source gives none.
    std::optional<double> ut1_utc_s;
    // --days N: fitted sets follow the orbit over the N days from their epoch.
    int fit_days = 1;
};

inline constexpr int most_fit_days = 28;

// The value of --days: a whole number of days from 1 to most_fit_days.
std::optional<int> fit_days_value(std::string_view text);

// The value of --ut1-utc: seconds within (-1, 1), a number and nothing else.
std::optional<double> ut1_utc_value(std::string_view text);

enum class OperandKind { week, path, dropped };

// A week (or full week) when the operand begins with a digit and holds no
// "/"; otherwise the almanac's path when it holds a "/" or a "." or names
// an existing file; otherwise nothing.
OperandKind operand_kind(std::string_view operand, bool names_existing_file);

// The options of a command line that parse_command_line accepted. The first
// operand gives the week or the path; a second one counts only when the two
// are a path and a full week, in either order. Others are ignored.
Options options_from(const console::CommandLine& line);

// Reads argv; --help, --version and a wrong command line end the program.
Options read_options(int argc, char** argv);

} // namespace kelbrin
