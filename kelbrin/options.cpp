#include "kelbrin/options.h"

#include "convert/source_form.h"

#include "time/week_entry.h"
#include "text/dos_text.h"
#include "text/number_text.h"
#include "time/ut1_utc.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace kelbrin {
namespace {

constexpr console::OptionSpec with_option{"with", 0, true};
constexpr console::OptionSpec ut1_utc_option{"ut1-utc", 0, true};
constexpr console::OptionSpec days_option{"days", 0, true};

constexpr std::array<console::OptionSpec, 8> option_specs{{
    console::fit_option,
    with_option,
    ut1_utc_option,
    days_option,
    console::output_option,
    console::identify_option,
    console::satellites_option,
    console::omm_option,
}};

constexpr std::string_view usage_head =
    "Usage: kelbrin [options] [WEEK | ALMANAC] [FULL-WEEK | ALMANAC]\n"
    "\n"
    "Converts GNSS almanacs and navigation data into NORAD two-line element sets,\n"
    "written to GPS.TLE in the current directory: a GPS almanac (YUMA or SEM), a\n"
    "RINEX navigation file (GPS, GLONASS, Galileo, BeiDou, QZSS, NavIC), a u-blox\n"
    "receiver log (UBX), or an SP3 precise orbit file.\n"
    "\n"
    "Arguments:\n"
    "  WEEK         the almanac's week: 0..1023 opens YUMA<week>.TXT and takes the\n"
    "               era from the clock year; a full GPS week 1024..4095 opens\n"
    "               YUMA<week mod 1024>.TXT and takes each record's week within\n"
    "               512 weeks of it, whatever the clock says. Without a week or\n"
    "               an almanac the week is asked for.\n"
    "  ALMANAC      the almanac's path, read instead of YUMA<week>.TXT: an argument\n"
    "               that holds a \"/\" or a \".\" or names an existing file. With a\n"
    "               full week beside it (either order) the era comes from that week.\n"
    "               A SEM almanac is read as well, told by its first two lines.\n"
    "               A RINEX navigation file (2.x, 3.x, 4.x, plain or gzip) gives\n"
    "               fitted sets of its GPS, GLONASS, Galileo, BeiDou, QZSS and\n"
    "               NavIC satellites, an SP3 precise orbit file sets fitted to\n"
    "               its positions; neither needs a week. A u-blox log (UBX,\n"
    "               plain or gzip) gives sets of the ephemerides and almanacs\n"
    "               its messages carry.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE  write the element sets to FILE instead of GPS.TLE\n"
    "  --fit              fitted element sets: the mean elements that make SGP4/SDP4\n"
    "                     follow the almanac's own orbit over the epoch +-3 days\n"
    "  --with FILE        one more source beside ALMANAC (or WEEK's almanac), told by\n"
    "                     its content, of any form below; may be given again. Each\n"
    "                     satellite's set comes from its ephemerides (broadcast or\n"
    "                     precise) when a source holds them, else from its almanac;\n"
    "                     of two of a kind the newer wins\n"
    "  --ut1-utc SECONDS  UT1-UTC (-1 < SECONDS < 1) by which fitted sets are turned\n"
    "                     Earth-fixed, when the source gives none; without it the\n"
    "                     IERS series EOP-All.txt is read\n"
    "  --days N           fitted sets follow the orbit over the N days (1 to 28) from\n"
    "                     their epoch, for users who keep a set that long; the\n"
    "                     broadcast orbit is carried on by integration. Default 1\n";

constexpr std::string_view identity_usage =
    "  --identify         a set whose PRN has no KELBRIN.XRF entry gets the catalogue\n"
    "                     number and designator of the satellite that held the PRN\n"
    "                     at its epoch, from the IGS satellite table\n"
    "  --satellites FILE  read that satellite table (a newer release) instead of the\n"
    "                     installed one; implies --identify\n"
    "  --omm FILE         also write the sets to FILE as OMM: .xml, .csv, .json by\n"
    "                     the extension, any other name the KVN text form\n";

constexpr std::string_view usage_tail =
    "\n"
    "Files (input names match in any case):\n"
    "  YUMA<week>.TXT     the almanac (read)\n"
    "  KELBRIN.XRF        optional: PRN to catalogue number and designator (read)\n"
    "  GPS-UTC.OFF        optional: GPS time minus UTC in whole seconds (read)\n"
    "  /usr/share/zoneinfo/leap-seconds.list\n"
    "                     the leap seconds, when GPS-UTC.OFF is missing (read)\n"
    "  GPS.TLE            the element sets (written; see --output)\n"
    "  ../share/gps-almanac-tle/igs_satellite_metadata.snx\n"
    "                     beside this program's directory: the IGS satellite table\n"
    "                     for --identify (read)\n"
    "  ~/.local/share/gps-almanac-tle/EOP-All.txt, /etc/gps-almanac-tle/EOP-All.txt,\n"
    "  ../share/gps-almanac-tle/EOP-All.txt\n"
    "                     the IERS series of UT1-UTC for fitted sets, the first\n"
    "                     found (read)\n"
    "\n"
    "Environment:\n"
    "  NO_COLOR           when set and not empty, no colours\n"
    "  TERM               \"dumb\": plain text lines on standard error\n"
    "\n"
    "With standard output not a terminal the texts are whole lines, failures on\n"
    "standard error; keys are read only from a terminal on standard input.\n"
    "\n"
    "Exit status: 0 the whole almanac converted; 1 an error (clock year outside\n"
    "1999..2036, a file that cannot be read or written, a refused record, ...);\n"
    "2 a wrong command line.\n";

// The forms kelbrin reads, one a line, from the form table.
std::string forms_usage() {
    std::string text = "\nForms read (ALMANAC and --with), each plain or gzip-compressed:\n";
    for (std::string_view form : convert::forms_listed()) text += "  " + std::string(form) + "\n";
    return text;
}

bool names_existing_file(const std::string& operand) {
    struct stat info {};
    return ::stat(text::find_file_any_case(operand).c_str(), &info) == 0;
}

// The forms of kelbrin's operands (see the usage): a week, a full week or an
// almanac alone, or an almanac and a full week in either order. An operand
// that is neither ("other") is passed over when it stands alone.
constexpr std::string_view operand_forms[] = {
    "", "week", "full-week", "path", "other", "path full-week", "full-week path",
};

std::string_view form_kind(const std::string& operand) {
    switch (operand_kind(operand, names_existing_file(operand))) {
    case OperandKind::week: {
        auto week = time_scale::week_from_argument(operand);
        return week && *week >= time_scale::lowest_full_week ? "full-week" : "week";
    }
    case OperandKind::path: return "path";
    case OperandKind::dropped: break;
    }
    return "other";
}

} // namespace

OperandKind operand_kind(std::string_view operand, bool names_existing_file) {
    bool has_slash = operand.find('/') != std::string_view::npos;
    if (!operand.empty() && operand[0] >= '0' && operand[0] <= '9' && !has_slash) return OperandKind::week;
    // A name with an extension is a file's, even one mistyped: its open
    // then says what is wrong, where a dropped operand would ask for a week.
    bool has_extension = operand.find('.') != std::string_view::npos;
    if (has_slash || names_existing_file || has_extension) return OperandKind::path;
    return OperandKind::dropped;
}

Options options_from(const console::CommandLine& line) {
    Options options;
    options.fit = line.has("fit");
    options.satellites_path = line.value("satellites");
    options.identify = line.has("identify") || options.satellites_path.has_value();
    options.omm_name = line.value("omm");
    if (auto output = line.value("output")) options.output_name = *output;
    for (const auto& given : line.options)
        if (given.long_name == "with") options.with_paths.push_back(given.value);
    if (auto ut1 = line.value("ut1-utc")) options.ut1_utc_s = ut1_utc_value(*ut1);
    if (auto days = line.value("days")) options.fit_days = fit_days_value(*days).value_or(0);

    std::optional<std::int64_t> week;
    std::optional<std::string> path;
    auto take = [&](const std::string& operand) {
        switch (operand_kind(operand, names_existing_file(operand))) {
        case OperandKind::week: week = time_scale::week_from_argument(operand); break;
        case OperandKind::path: path = operand; break;
        case OperandKind::dropped: break;
        }
    };
    if (!line.operands.empty()) take(line.operands[0]);
    if (line.operands.size() > 1) {
        const std::string& second = line.operands[1];
        OperandKind kind = operand_kind(second, names_existing_file(second));
        auto second_week = kind == OperandKind::week ? time_scale::week_from_argument(second) : std::nullopt;
        if (path && !week && second_week && *second_week >= time_scale::lowest_full_week) week = second_week;
        if (week && *week >= time_scale::lowest_full_week && !path && kind == OperandKind::path) path = second;
    }

    options.almanac_path = path;
    if (week) {
        options.file_week = static_cast<int>(*week % 1024);
        if (*week >= time_scale::lowest_full_week) options.full_week = *week;
    }
    return options;
}

std::optional<double> ut1_utc_value(std::string_view text) {
    auto value = text::parse_real_value(text);
    if (!value || !(std::fabs(*value) < time_scale::largest_ut1_utc_s)) return std::nullopt;
    return value;
}

std::optional<int> fit_days_value(std::string_view text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    int days = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        days = days * 10 + (c - '0');
    }
    if (days < 1 || days > most_fit_days) return std::nullopt;
    return days;
}

Options read_options(int argc, char** argv) {
    std::string usage =
        console::join_usage({usage_head, identity_usage, console::common_options_usage, forms_usage(), usage_tail});
    console::CommandLine line = console::read_command_line("kelbrin", argc, argv, option_specs, usage);
    std::vector<std::string_view> kinds;
    for (const std::string& operand : line.operands) kinds.push_back(form_kind(operand));
    if (!console::fits_a_form(operand_forms, kinds))
        console::refuse_command_line("kelbrin", "these arguments are none of the forms [WEEK | ALMANAC] or "
                                                "ALMANAC FULL-WEEK (either order)");
    Options options = options_from(line);
    if (auto ut1 = line.value("ut1-utc"); ut1 && !options.ut1_utc_s)
        console::refuse_command_line("kelbrin", "--ut1-utc takes UT1-UTC in seconds between -1 and 1 (as "
                                                "--ut1-utc -0.242), not \"" + *ut1 + "\"");
    if (auto days = line.value("days"); days && options.fit_days == 0)
        console::refuse_command_line("kelbrin", "--days takes a whole number of days from 1 to 28 (as --days 7), not \"" +
                                                    *days + "\"");
    if (!options.with_paths.empty() && !options.almanac_path && options.file_week == -1)
        console::refuse_command_line("kelbrin", "--with adds a source to the one named by ALMANAC or WEEK: give it too");
    return options;
}

} // namespace kelbrin
