#include "wimbrell/options.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wimbrell {
namespace {

constexpr std::array<console::OptionSpec, 5> option_specs{{
    console::fit_option,
    console::output_option,
    console::identify_option,
    console::satellites_option,
    console::omm_option,
}};

constexpr std::string_view usage_head =
    "Usage: wimbrell [options] [FILE | -]\n"
    "\n"
    "Turns the $GPALM almanac sentences of an NMEA 0183 capture into a YUMA\n"
    "almanac YUMA<week>.TXT in the current directory, then hands over to the\n"
    "kelbrin beside this program, which writes GPS.TLE from it.\n"
    "\n"
    "Arguments:\n"
    "  FILE               the capture (default nmea.txt, in any case of the name)\n"
    "  -                  read the capture from standard input\n"
    "\n"
    "Options (--fit and --output are handed over to kelbrin):\n";

constexpr std::string_view usage_tail =
    "\n"
    "Files:\n"
    "  nmea.txt           the capture (read)\n"
    "  YUMA<week>.TXT     the almanac, named after the week of the last sentence\n"
    "                     taken, modulo 1024 (written); a receiver's full week\n"
    "                     1024..4095 is handed over whole, so the era is right\n"
    "  kelbrin's files    GPS.TLE, KELBRIN.XRF, GPS-UTC.OFF (see kelbrin --help)\n"
    "\n"
    "Environment:\n"
    "  NO_COLOR           when set and not empty, no colours\n"
    "  TERM               \"dumb\": plain text lines on standard error\n"
    "\n"
    "With standard output not a terminal the texts are whole lines, failures on\n"
    "standard error; keys are read only from a terminal on standard input.\n"
    "\n"
    "Exit status: kelbrin's after the hand-over; 1 an error (the capture cannot\n"
    "be read, no sentence taken, the YUMA file cannot be written); 2 a wrong\n"
    "command line; 255 kelbrin cannot be started.\n";

} // namespace

Options read_options(int argc, char** argv) {
    Options options;
    std::string usage = console::join_usage(
        {usage_head, console::handed_over_options_usage, console::handed_over_identity_usage,
         console::common_options_usage, usage_tail});
    options.line = console::read_command_line("wimbrell", argc, argv, option_specs, usage);
    const std::vector<std::string>& operands = options.line.operands;
    // The forms of its operands: none, or the capture (a file or "-").
    constexpr std::string_view operand_forms[] = {"", "capture"};
    std::vector<std::string_view> kinds(operands.size(), "capture");
    if (!console::fits_a_form(operand_forms, kinds)) console::refuse_command_line("wimbrell", "one capture file at most");
    if (!operands.empty()) {
        options.capture_name = operands[0];
        options.capture_named = true;
        options.standard_input = operands[0] == "-";
    }
    return options;
}

} // namespace wimbrell
