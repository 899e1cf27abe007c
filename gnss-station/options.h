// gnss-station's settings: the command line and the configuration file,
// whose keys are the long option names ("key = value" lines, "#" starting
// a comment); an option on the command line wins over the file.
#pragma once

#include "console/command_line.h"
#include "sky/site.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gnss_station {

inline constexpr const char* default_config_path = "/etc/gnss-station.conf";

struct Settings {
    bool ubx = false;
    std::string device = "/dev/ttyACM0";
    int baud = 9600;
    std::optional<std::string> watch;
    std::optional<std::string> state;
    std::string listen = "127.0.0.1:8473";
    std::optional<sky::Site> site;
    int refit_every_s = 600;
};

// The options of the command line; but for --config, each long name is also
// a key of the configuration file (--ubx alone, or "ubx = yes").
inline constexpr std::array<console::OptionSpec, 9> option_specs{{
    {"ubx", 0, false},
    {"device", 0, true},
    {"baud", 0, true},
    {"watch", 0, true},
    {"state", 0, true},
    {"listen", 0, true},
    {"site", 0, true},
    {"refit-every", 0, true},
    {"config", 0, true},
}};

struct CommandLine {
    std::map<std::string, std::string> given;  // long name: value ("" for a flag); the last one given wins
    std::optional<std::string> config;         // --config FILE
    std::string problem;                        // why the line is refused: it has an operand
};

// What a command line read by console::parse_command_line gives the
// settings.
CommandLine settings_given(const console::CommandLine& line);

// The command line of argv: --help and --version answered and a wrong
// line refused by console::read_command_line, and an operand refused
// here, each ending the program (status 0, 0 and 2).
CommandLine read_command_line(int argc, char** argv);

// "key = value" lines; the problem (with its line number) when one is not.
struct ConfigFile {
    std::map<std::string, std::string> values;
    std::string problem;
};
ConfigFile read_config_text(const std::string& text);

// The settings of the configuration's values overlaid by the command
// line's; the problem when a value is not one the option takes.
struct Resolved {
    Settings settings;
    std::string problem;
};
Resolved resolve(const std::map<std::string, std::string>& config, const std::map<std::string, std::string>& given);

std::string usage();

} // namespace gnss_station
