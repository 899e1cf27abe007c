#include "dostrup/options.h"

#include "receiver/serial_line.h"
#include "text/number_text.h"

#include <algorithm>
#include <cstdlib>

#include <array>
#include <span>
#include <string>

namespace dostrup {
namespace {

constexpr std::array<console::OptionSpec, 10> option_specs{{
    console::fit_option,
    console::output_option,
    {"device", 0, true},
    {"ubx", 0, false},
    {"baud", 0, true},
    {"almanac", 0, false},
    {"minutes", 0, true},
    console::identify_option,
    console::satellites_option,
    console::omm_option,
}};

constexpr std::string_view usage_head =
    "Usage: dostrup [options] [PORT [QUIT-MODE]]\n"
    "       dostrup --ubx [--device PATH] [--baud N] [--almanac] [--minutes N] [options]\n"
    "\n"
    "Downloads the almanac from a Motorola Oncore GPS receiver on a serial port,\n"
    "writes it as YUMA<week>.TXT in the current directory and hands over to the\n"
    "kelbrin beside this program, which writes GPS.TLE from it.\n"
    "\n"
    "With --ubx it asks a u-blox receiver for the navigation message as broadcast\n"
    "(UBX-RXM-SFRBX) until every satellite it tracks has a complete ephemeris,\n"
    "keeps the capture as UBX<yyyymmdd>_<hhmmss>.UBX, writes the ephemerides as\n"
    "NAV<yyyymmdd>_<hhmmss>.RNX (RINEX 4.00) and a complete GPS almanac as\n"
    "YUMA<week>.TXT (UTC date and time of the start), puts the receiver's output\n"
    "back as it found it and hands the capture over to kelbrin.\n"
    "\n"
    "Arguments:\n"
    "  PORT               1 (COM1, /dev/ttyS0, the default) or 2 (COM2, /dev/ttyS1)\n"
    "  QUIT-MODE          1: switch the receiver back to NMEA output at the end;\n"
    "                     0 (the default): leave it in its binary mode\n"
    "\n"
    "Options (--fit and --output are handed over to kelbrin):\n"
    "  --device PATH      the receiver's serial device (wins over DOSTRUP_COM1\n"
    "                     and DOSTRUP_COM2; with --ubx the default is /dev/ttyACM0)\n"
    "  --ubx              a u-blox receiver (u-blox 5 to M8, M9 and newer)\n"
    "  --baud N           with --ubx: the serial rate (default 9600; USB ignores it)\n"
    "  --almanac          with --ubx: also wait for the whole GPS almanac (at most\n"
    "                     13 minutes)\n"
    "  --minutes N        with --ubx: stop after N minutes whatever is complete\n"
    "                     (default 3, with --almanac 13)\n";

constexpr std::string_view usage_tail =
    "\n"
    "Files:\n"
    "  /dev/ttyS0, /dev/ttyS1  the serial ports (read and written)\n"
    "  YUMA<week>.TXT     the almanac (written)\n"
    "  UBX<date>_<time>.UBX, NAV<date>_<time>.RNX\n"
    "                     with --ubx: the capture and the RINEX 4.00 ephemerides\n"
    "  kelbrin's files    GPS.TLE, KELBRIN.XRF, GPS-UTC.OFF (see kelbrin --help)\n"
    "\n"
    "Environment:\n"
    "  DOSTRUP_COM1       the device of port 1 instead of /dev/ttyS0\n"
    "  DOSTRUP_COM2       the device of port 2 instead of /dev/ttyS1\n"
    "  NO_COLOR           when set and not empty, no colours\n"
    "  TERM               \"dumb\": plain text lines on standard error\n"
    "\n"
    "With standard output not a terminal the texts are whole lines, failures on\n"
    "standard error; keys are read only from a terminal on standard input.\n"
    "\n"
    "Exit status: kelbrin's after the hand-over; 1 an error (no receiver, a\n"
    "time-out, a bad page, clock year outside 1999..2036, the YUMA file cannot\n"
    "be written); 2 a wrong command line; 255 kelbrin cannot be started.\n";

} // namespace

std::optional<std::string> read_port_and_quit_mode(const std::vector<std::string>& operands, Options& options) {
    if (operands.size() > 0) {
        std::int64_t value = text::read_integer(operands[0]);
        if (value < 1 || value > 2) return "Comport nos out of bounds, must be 1 or 2";
        options.port = static_cast<int>(value);
    }
    if (operands.size() > 1) {
        std::int64_t value = text::read_integer(operands[1]);
        if (value < 0 || value > 1) return "Quit Mode nos out of bounds, must be 0 or 1";
        options.quit_mode = static_cast<int>(value);
    }
    return std::nullopt;
}

std::optional<std::string> read_ubx_options(const console::CommandLine& line, Options& options) {
    options.ubx = line.has("ubx");
    for (std::string_view name : {"baud", "almanac", "minutes"})
        if (!options.ubx && line.has(name)) return "--" + std::string(name) + " goes with --ubx";
    if (!options.ubx) return std::nullopt;
    if (!line.operands.empty()) return "--ubx takes no PORT or QUIT-MODE (the receiver is --device PATH)";
    if (auto text = line.value("baud")) {
        char* end = nullptr;
        long baud = std::strtol(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || baud < 300 || baud > 115200 || receiver::standard_rate(static_cast<int>(baud)) != baud)
            return "--baud " + *text + " is not a serial rate (4800, 9600, 19200, 38400, 57600, 115200...)";
        options.baud = static_cast<int>(baud);
    }
    options.almanac = line.has("almanac");
    if (auto text = line.value("minutes")) {
        char* end = nullptr;
        double minutes = std::strtod(text->c_str(), &end);
        if (text->empty() || *end != '\0' || !(minutes > 0 && minutes <= 24 * 60))
            return "--minutes " + *text + " is not a number of minutes from 0 to 1440";
        options.minutes = minutes;
    }
    return std::nullopt;
}

Options read_options(int argc, char** argv) {
    std::string usage = console::join_usage(
        {usage_head, console::handed_over_options_usage, console::handed_over_identity_usage,
         console::common_options_usage, usage_tail});
    Options options;
    options.line = console::read_command_line("dostrup", argc, argv, option_specs, usage);
    if (auto complaint = read_ubx_options(options.line, options))
        console::refuse_command_line("dostrup", *complaint);
    if (options.ubx) return options;
    // The forms of its operands: none, a port, a port and a quit mode.
    constexpr std::string_view operand_forms[] = {"", "port", "port quit-mode"};
    constexpr std::string_view kinds[] = {"port", "quit-mode", "more"};
    std::size_t given = std::min(options.line.operands.size(), std::size(kinds));
    if (!console::fits_a_form(operand_forms, std::span(kinds).first(given)))
        console::refuse_command_line("dostrup", "more arguments than dostrup takes: [PORT [QUIT-MODE]]");
    if (auto complaint = read_port_and_quit_mode(options.line.operands, options))
        console::refuse_command_line("dostrup", *complaint);
    return options;
}

} // namespace dostrup
