/*
 * Reads gnss-sky's command line into Options. The option table and a usage text joined from four
 * pieces go to console::read_command_line, which returns the operands and values. Each value is
 * then checked in a fixed order: operand, site, start, span, step, mask, horizon, systems, table,
 * pictures. The first bad one ends the program through refuse. An option left out keeps the
 * default that Options initialises it with.
 */
#include "gnss-sky/options.h"

#include "sky/site_text.h"

#include "console/command_line.h"
#include "gnss/system.h"
#include "sky/satellite.h"
#include "sky/utc_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace gnss_sky {
namespace {

// The ten options, each shown in the usage with a value after it.
constexpr std::array<console::OptionSpec, 10> option_specs{{
    {"site", 0, true},
    {"at", 0, true},
    {"hours", 0, true},
    {"step", 0, true},
    {"mask", 0, true},
    {"horizon", 0, true},
    {"systems", 0, true},
    {"csv", 0, true},
    {"plot", 0, true},
    {"chart", 0, true},
}};

// The usage is split around the --systems line because that line is built at run time from the
// system list; read_options joins head, systems line, outputs, the common options and the tail in
// that order.
constexpr std::string_view usage_head =
    "Usage: gnss-sky [options] SETS\n"
    "\n"
    "Shows where the GNSS satellites stand for a site over a span of time: those in\n"
    "view at the start, a time line of the count per system and the DOP, and the\n"
    "passes. Offline, from element sets or from any source kelbrin reads.\n"
    "\n"
    "Arguments:\n"
    "  SETS         element sets as GPS.TLE holds them (three lines each), an OMM\n"
    "               file (KVN, XML, CSV or JSON), or a YUMA or SEM almanac, a RINEX\n"
    "               navigation file, an SP3 file or a u-blox log, converted in\n"
    "               memory as kelbrin converts it (no file is written)\n"
    "\n"
    "Options:\n"
    "  --site LAT,LON[,HEIGHT]  the site in degrees (north, east) and metres above\n"
    "                     the WGS84 ellipsoid; required\n"
    "  --site FILE        the receiver's own position: the median of a u-blox log's\n"
    "                     NAV-PVT fixes or of an NMEA capture's GGA fixes\n"
    "  --at TIME          the start in ISO 8601 UTC (2026-12-13T09:00:00Z);\n"
    "                     default now. Rows fall at it and whole steps after\n"
    "  --hours N          the span, default 24, at most 744 (31 days)\n"
    "  --step MINUTES     between rows, default 5\n"
    "  --mask DEGREES     the elevation mask, default 10\n"
    "  --horizon FILE     obstructions: lines \"azimuth elevation\" in degrees\n";

constexpr std::string_view usage_outputs =
    "  --csv TABLE        write one table as CSV instead: positions, timeline or\n"
    "                     passes\n"
    "  --plot FILE        draw the sky plot: SVG, PNG or PDF by the file's name\n"
    "  --chart FILE       draw the satellites in view per system and the DOP over\n"
    "                     the span: SVG, PNG or PDF\n";

constexpr std::string_view usage_tail =
    "\n"
    "Exit status: 0 done, 1 a file that cannot be read or holds no element set,\n"
    "a bad horizon line, an output that cannot be written; 2 a wrong command line.\n";

// std::from_chars refuses a leading '+', so it is dropped first. The whole text must be consumed
// ("10deg" gives nothing) and the value finite ("inf" and "nan" parse but are refused). An empty
// text fails from_chars and gives nothing. For example "+2.5" gives 2.5.
std::optional<double> number_of(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "  --systems GRECJI   only these systems (G GPS, R GLONASS, E Galileo,"
// and the rest of the systems on the next line, in the order of the systems.
std::string systems_usage() {
    std::string letters = sky::system_letters();
    // The letters are padded to nine columns so that the description starts in column 21, as the
    // other options' descriptions do; with six letters that is three spaces.
    std::string text = "  --systems " + letters + std::string(9 - letters.size(), ' ') + "only these systems (";
    for (std::size_t k = 0; k < sky::system_count; ++k) {
        // After the third system the text breaks and indents to the description column; each
        // system but the last is followed by a comma, and the last closes the bracket and the
        // line.
        if (k == 3) text += "\n                     ";
        else if (k > 0) text += ' ';
        text += gnss::systems[k].letter;
        text += ' ';
        text += gnss::systems[k].name;
        text += k + 1 < sky::system_count ? "," : ")\n";
    }
    return text;
}

// refuse does not return, so a check followed by refuse needs no else branch, and the code after
// it sees only accepted values.
[[noreturn]] void refuse(const std::string& text) { console::refuse_command_line("gnss-sky", text); }

// An option left out gives the fallback, which is the Options default. One that is given must
// parse and be above zero, so a zero step never reaches the division in run.
double positive_number(const console::CommandLine& line, std::string_view name, double fallback) {
    auto text = line.value(name);
    if (!text) return fallback;
    auto value = number_of(*text);
    if (!value || *value <= 0) refuse("--" + std::string(name) + " takes a number above 0, not \"" + *text + "\"");
    return *value;
}

// True for any path stat succeeds on, a directory included; whether it can be read and holds fixes
// is found out later by read_site_file.
bool names_a_file(const std::string& text) {
    struct stat status {};
    return stat(text.c_str(), &status) == 0;
}

} // namespace

Options read_options(int argc, char** argv) {
    console::CommandLine line =
        console::read_command_line("gnss-sky", argc, argv, option_specs,
                                   console::join_usage({usage_head, systems_usage(), usage_outputs, console::common_options_usage, usage_tail}));
    Options options;
    // Exactly one operand; none and several get different messages.
    if (line.operands.size() != 1)
        refuse(line.operands.empty() ? "name the file of element sets or the source" : "one file of sets, not " +
                                                                                           std::to_string(line.operands.size()));
    options.input = line.operands.front();

    auto site = line.value("site");
    if (!site) refuse("--site is required: LAT,LON[,HEIGHT] or a u-blox log or NMEA capture");
    // The coordinate form is tried first, so a name that also parses as LAT,LON is taken as
    // coordinates. A parsed site can still be refused by site_problem, and only text that does not
    // parse is looked up as a file.
    if (auto parsed = sky::parse_site(*site)) {
        std::string problem = sky::site_problem(*parsed);
        if (!problem.empty()) refuse("--site " + *site + ": " + problem);
        options.site = parsed;
    } else if (names_a_file(*site)) {
        options.site_file = *site;
    } else {
        refuse("--site " + *site + ": neither LAT,LON[,HEIGHT] nor a file");
    }

    // When --at is left out, options.at stays empty and run takes the current time.
    if (auto at = line.value("at")) {
        options.at = sky::parse_utc(*at);
        if (!options.at) refuse("--at " + *at + ": not a time in ISO 8601 UTC such as 2026-12-13T09:00:00Z");
    }
    options.hours = positive_number(line, "hours", options.hours);
    // The default of 24 hours is below the limit, so the span can only exceed it when --hours was
    // given, and the value read again for the message is present.
    if (options.hours > longest_span_hours)
        refuse("--hours " + *line.value("hours") + ": a span of more than 31 days (744 hours)");
    // Only the sign is checked here; a step too small for the span is refused in run by the count
    // of rows.
    options.step_minutes = positive_number(line, "step", options.step_minutes);
    // Both ends are accepted: a mask of 0 or 90 degrees is allowed.
    if (auto mask = line.value("mask")) {
        auto value = number_of(*mask);
        if (!value || *value < 0 || *value > 90) refuse("--mask takes degrees 0 to 90, not \"" + *mask + "\"");
        options.mask_deg = *value;
    }
    options.horizon_file = line.value("horizon");
    // Every letter must name a system; repeated letters are accepted, and the string is used only
    // to test membership.
    if (auto systems = line.value("systems")) {
        const std::string letters = sky::system_letters();
        if (systems->empty()) refuse("--systems takes letters of " + letters);
        for (char c : *systems)
            if (sky::system_index(c) < 0)
                refuse("--systems " + *systems + ": \"" + std::string(1, c) + "\" is none of " + letters);
        options.systems = *systems;
    }
    // The table name must match exactly, in lower case.
    if (auto csv = line.value("csv")) {
        if (*csv == "positions") options.csv = CsvTable::positions;
        else if (*csv == "timeline") options.csv = CsvTable::timeline;
        else if (*csv == "passes") options.csv = CsvTable::passes;
        else refuse("--csv " + *csv + ": the tables are positions, timeline and passes");
    }
    // The picture names are kept as given; run refuses those whose extension names no image form.
    options.plot_file = line.value("plot");
    options.chart_file = line.value("chart");
    return options;
}

} // namespace gnss_sky
