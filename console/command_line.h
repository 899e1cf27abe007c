// The command line shared by every program of the suite: options may stand
// anywhere among the arguments and "--" ends them; --help, -h and --version
// are answered here, and a wrong command line ends the program with status 2
// before anything else happens.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

struct OptionSpec {
    std::string_view long_name;  // "output" for --output
    char short_name = 0;         // 'o' for -o; 0 for none
    bool takes_value = false;    // "--output FILE", "--output=FILE", "-o FILE", "-oFILE"
};

// The options that the converter takes and the producers hand over to it.
inline constexpr OptionSpec fit_option{"fit", 0, false};
inline constexpr OptionSpec output_option{"output", 'o', true};

// Who is who and OMM output: the converter takes them and the producers hand
// them over too (--satellites and --omm with their file).
inline constexpr OptionSpec identify_option{"identify", 0, false};
inline constexpr OptionSpec satellites_option{"satellites", 0, true};
inline constexpr OptionSpec omm_option{"omm", 0, true};

// Usage lines of the options every program knows.
inline constexpr std::string_view common_options_usage =
    "  -h, --help         show this text and end\n"
    "  --version          show the program's version and end\n"
    "  --                 end of the options\n";

// Usage lines of the options a producer hands over to the converter.
inline constexpr std::string_view handed_over_options_usage =
    "  -o, --output FILE  kelbrin writes the element sets to FILE, not GPS.TLE\n"
    "  --fit              kelbrin writes fitted element sets (see kelbrin --help)\n";

// Usage lines of --identify, --satellites and --omm, for the producers.
inline constexpr std::string_view handed_over_identity_usage =
    "  --identify         kelbrin gives each set its satellite's catalogue number\n"
    "                     (see kelbrin --help)\n"
    "  --satellites FILE  kelbrin reads that satellite table for --identify\n"
    "  --omm FILE         kelbrin also writes the sets to FILE as OMM\n";

// The usage text put together from its parts.
std::string join_usage(std::initializer_list<std::string_view> parts);

struct CommandLine {
    struct Given {
        std::string_view long_name;
        std::string value;
    };
    std::vector<Given> options;         // in the order given
    std::vector<std::string> operands;  // the arguments that are not options
    bool help = false;
    bool version = false;
    std::string error;                  // the one-line complaint; empty when the line is right

    bool has(std::string_view long_name) const;
    // The value of the option's last occurrence.
    std::optional<std::string> value(std::string_view long_name) const;
};

// An option is an argument that begins with "--", or with "-" and a letter;
// "-", "-5" and "-.5" are operands.
bool is_option(std::string_view argument);

// Splits the arguments (without the program's name). --help, -h and
// --version are known to every program.
CommandLine parse_command_line(std::string_view program, const std::vector<std::string>& arguments,
                               std::span<const OptionSpec> specs);

// "kelbrin (gps-almanac-tle) 1.8.0"
std::string version_line(std::string_view program);

// The forms of a program's operands, one row each: the kinds of its
// operands in order, separated by spaces ("" takes none). True when the
// kinds of the operands given are one of them.
bool fits_a_form(std::span<const std::string_view> forms, std::span<const std::string_view> kinds);

// Ends the program with "PROGRAM: TEXT (see PROGRAM --help)" on standard
// error and status 2.
[[noreturn]] void refuse_command_line(std::string_view program, std::string_view text);

// parse_command_line on argv; then --help writes the usage to standard
// output and --version the version line, each ending the program with
// status 0, and a wrong command line ends it with its complaint on standard
// error and status 2. Neither touches the terminal or a file.
CommandLine read_command_line(std::string_view program, int argc, char** argv, std::span<const OptionSpec> specs,
                              std::string_view usage);

} // namespace console
