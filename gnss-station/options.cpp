/*
 * Reads gnss-station's settings. Command line options become a map by long name and configuration
 * lines another; resolve applies the file's map and then the command line's through the same
 * apply, so a key set in both ends with the command line's value. Each value is checked as it is
 * applied, and the first bad one stops resolving with its problem. Settings with no source at all
 * are refused.
 */
#include "gnss-station/options.h"

#include "sky/site_text.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace gnss_station {
namespace {

// The option of a key of the configuration file; nothing for a key that
// is none (--config is no key).
const console::OptionSpec* key_option(const std::string& key) {
    // config is among option_specs but is never a key of the file.
    if (key == "config") return nullptr;
    for (const console::OptionSpec& spec : option_specs)
        if (spec.long_name == key) return &spec;
    return nullptr;
}

std::string trimmed(const std::string& text) {
    // Only spaces, tabs and carriage returns are trimmed; a line of only those becomes empty.
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<long> whole_number(const std::string& text) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes a leading minus but no plus or spaces; trailing text, as in "9600baud", and
    // the empty string are refused.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<bool> yes_no(const std::string& text) {
    // An empty value means yes, so the bare --ubx and a line of "ubx" with no '=' both turn it on.
    if (text.empty() || text == "yes" || text == "true" || text == "1") return true;
    if (text == "no" || text == "false" || text == "0") return false;
    return std::nullopt;
}

// Sets one option; the problem when its value is not one it takes.
std::string apply(Settings& s, const std::string& key, const std::string& value) {
    if (key == "ubx") {
        auto on = yes_no(value);
        if (!on) return "ubx takes yes or no, not \"" + value + "\"";
        s.ubx = *on;
    } else if (key == "device") {
        s.device = value;
    } else if (key == "baud") {
        auto baud = whole_number(value);
        // Both bounds are accepted: 300 and 921600 are taken, 299 is refused.
        if (!baud || *baud < 300 || *baud > 921600) return "baud: \"" + value + "\" is not a baud rate";
        s.baud = static_cast<int>(*baud);
    } else if (key == "watch") {
        s.watch = value;
    } else if (key == "state") {
        s.state = value;
    } else if (key == "listen") {
        // Only checks that a colon is there: "localhost:" passes here.
        if (value.rfind(':') == std::string::npos) return "listen takes ADDR:PORT, not \"" + value + "\"";
        s.listen = value;
    } else if (key == "site") {
        // s.site is set before the range check, but a problem stops resolve, so those settings are
        // not used.
        s.site = sky::parse_site(value);
        if (!s.site) return "site takes LAT,LON[,HEIGHT] in degrees and metres, not \"" + value + "\"";
        if (std::string problem = sky::site_problem(*s.site); !problem.empty()) return "site " + value + ": " + problem;
    } else if (key == "refit-every") {
        auto seconds = whole_number(value);
        // From one second to a day, 86400 seconds, both included.
        if (!seconds || *seconds < 1 || *seconds > 86400) return "refit-every takes 1 to 86400 seconds";
        s.refit_every_s = static_cast<int>(*seconds);
    } else {
        return "unknown key \"" + key + "\"";
    }
    return {};
}

} // namespace


CommandLine settings_given(const console::CommandLine& line) {
    CommandLine given;
    for (const console::CommandLine::Given& option : line.options) {
        if (option.long_name == "config") given.config = option.value;
        else given.given[std::string(option.long_name)] = option.value;
    }
    // Only the first operand is named in the problem.
    if (!line.operands.empty()) given.problem = "unexpected argument \"" + line.operands.front() + "\"";
    return given;
}

CommandLine read_command_line(int argc, char** argv) {
    CommandLine line =
        settings_given(console::read_command_line("gnss-station", argc, argv, option_specs, usage()));
    if (!line.problem.empty()) console::refuse_command_line("gnss-station", line.problem);
    return line;
}

ConfigFile read_config_text(const std::string& text) {
    ConfigFile file;
    std::stringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // A '#' anywhere cuts the rest of the line, inside a value too.
        std::string line = trimmed(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        std::size_t equals = line.find('=');
        std::string key = trimmed(line.substr(0, equals));
        const console::OptionSpec* option = key_option(key);
        // A known key without '=' is taken only for an option without a value, as "ubx" alone;
        // "baud" alone is refused with its line number.
        if (!option || (equals == std::string::npos && option->takes_value)) {
            file.problem = "line " + std::to_string(number) + ": \"" + line + "\" is not a known key = value";
            return file;
        }
        // A key on a later line replaces the earlier value.
        file.values[key] = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
    }
    return file;
}

Resolved resolve(const std::map<std::string, std::string>& config, const std::map<std::string, std::string>& given) {
    Resolved resolved;
    // The file's values go first, then the command line's; within each map keys come in
    // alphabetical order, so of two bad values the alphabetically first is reported.
    for (const auto* values : {&config, &given})
        for (const auto& [key, value] : *values)
            if (std::string problem = apply(resolved.settings, key, value); !problem.empty()) {
                // Only the file's problems are prefixed; a command line problem stands as apply
                // gives it.
                resolved.problem = (values == &config ? "configuration: " : "") + problem;
                return resolved;
            }
    // Checked after both maps, so "ubx = no" in the file with --watch on the command line still
    // has a source.
    if (!resolved.settings.ubx && !resolved.settings.watch)
        resolved.problem = "no source: give --ubx --device PATH, --watch DIR, or both";
    return resolved;
}

std::string usage() {
    return "Usage: gnss-station [--ubx --device PATH [--baud N]] [--watch DIR] [--state DIR]\n"
           "                    [--listen ADDR:PORT] [--site LAT,LON[,H]] [--config FILE]\n"
           "\n"
           "Keeps every GNSS satellite's element set fresh from a u-blox receiver's broadcast\n"
           "and from navigation or almanac files dropped in a folder, and serves them over\n"
           "HTTP in the query form of the public element-set services, for trackers.\n"
           "\n"
           "  --ubx               read a u-blox receiver continuously\n"
           "  --device PATH       its serial device (default /dev/ttyACM0)\n"
           "  --baud N            its serial rate (default 9600; USB ignores it)\n"
           "  --watch DIR         read the RINEX, SEM, YUMA, u-blox log and gzip files dropped in DIR\n"
           "  --state DIR         keep the sets and the capture in DIR across restarts\n"
           "  --listen ADDR:PORT  where to serve (default 127.0.0.1:8473)\n"
           "  --site LAT,LON[,H]  the site of the sky plot, degrees and metres\n"
           "  --refit-every S     refit at most every S seconds (default 600)\n"
           "  --config FILE       settings as key = value lines (default /etc/gnss-station.conf\n"
           "                      when it exists); options on the command line win\n"
           "  --help, --version\n"
           "\n"
           "Sets: http://ADDR:PORT/gp.php?GROUP=gnss&FORMAT=tle. SIGHUP reads the configuration\n"
           "again; SIGTERM puts the receiver's rate back, writes the state and ends.\n";
}

} // namespace gnss_station
