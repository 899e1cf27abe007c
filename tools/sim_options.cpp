#include "tools/sim_options.h"

#include "console/command_line.h"

#include <cstdlib>

namespace oncore {
namespace {

bool read_int(const std::string& text, int& value) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

bool read_seconds(const std::string& text, double& value) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= 0) || v > 1e6) return false;
    value = v;
    return true;
}

} // namespace

std::string usage_text() {
    return "Usage: oncore_sim [options] YUMA-FILE\n"
           "       oncore_sim [options] --replay RECORDING\n"
           "\n"
           "Plays a Motorola Oncore receiver on a pseudo-terminal. The first line on\n"
           "standard output is the path of the terminal to open (e.g. DOSTRUP_COM1).\n"
           "NMEA sentences at 4800 baud until \"$PMOTG,FOR,0\" arrives, then the binary\n"
           "protocol at 9600: an answer to \"@@Cj\", the 34 almanac pages (\"@@Cb\") in\n"
           "answer to \"@@Be\" with parameter 0, and NMEA again after \"@@Ci\" with\n"
           "parameter 1. Bytes are understood only at the rate the other side has set.\n"
           "\n"
           "Options:\n"
           "  --log FILE            log what arrives (hex, with the rate), what is sent\n"
           "                        and every change of the line settings\n"
           "  --path-file FILE      also write the terminal's path to FILE\n"
           "  --week N              almanac week for the pages (default: the file's)\n"
           "  --this-week           move the almanac to the clock's current GPS week, its\n"
           "                        toa to the current time of week (the same orbits)\n"
           "  --replay FILE         answer \"@@Be\" with the bytes of a recording\n"
           "  --time-limit S        end after S seconds (default: no limit)\n"
           "  --linger S            end once the terminal has been closed for S seconds\n"
           "                        after it was opened (default 2; 0: never)\n"
           "  --unpaced             send messages at once instead of at the line rate\n"
           "Faults (pages are counted from 1 in the order sent):\n"
           "  --bad-checksum N      page N carries a wrong checksum\n"
           "  --pause N:S           wait S seconds before page N\n"
           "  --noise               bytes and foreign messages between the pages\n"
           "  --end-after N         send the end page after N pages\n"
           "  --extra-page          one page too many before the end page\n"
           "  --no-almanac          pages with subframe 0 and page 0 (no almanac yet)\n"
           "  --hangup-after N      close the terminal after N pages and end\n"
           "  --silent              send nothing at all, never answer\n"
           "  -h, --help            show this text and end\n"
           "  --version             show the program's version and end\n"
           "  --                    end of the options\n"
           "\n"
           "Log lines are \"SECONDS EVENT\", the events being: line RATE cflag/iflag/oflag/\n"
           "lflag in hex (the other side changed its settings); baud OLD -> NEW;\n"
           "rx RATE HEX (bytes read); nmea RATE TEXT (a line); frame RATE HEX CMD ok or\n"
           "bad-checksum; ignored RATE HEX (bytes at a rate the mode does not take);\n"
           "mode nmea or binary; send WHAT; pause; terminal opened or closed by the\n"
           "other side; end REASON.\n"
           "\n"
           "Files: YUMA-FILE or the recording (read); the log and the path file\n"
           "(written). Environment: none is read.\n"
           "\n"
           "Ends on SIGTERM or SIGINT, on the time limit, or when the terminal stays\n"
           "closed (see --linger). Exit status 0; 1 when the almanac cannot be read or\n"
           "no terminal can be made; 2 for a wrong command line.\n";
}

SimOptions parse_options(const std::vector<std::string>& arguments, std::string& error, bool& help) {
    SimOptions o;
    help = false;
    error.clear();
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (!options_ended && a == "--") {
            options_ended = true;
            continue;
        }
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = a + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string v;
        if (options_ended || !console::is_option(a)) {
            if (!o.yuma_file.empty()) {
                error = "more than one almanac file";
                return o;
            }
            o.yuma_file = a;
        } else if (a == "--help" || a == "-h") {
            help = true;
            return o;
        } else if (a == "--version") {
            o.version = true;
            return o;
        } else if (a == "--log") {
            if (!value(o.log_file)) return o;
        } else if (a == "--path-file") {
            if (!value(o.path_file)) return o;
        } else if (a == "--replay") {
            if (!value(o.replay_file)) return o;
        } else if (a == "--week") {
            if (!value(v) || !read_int(v, o.week)) return error.empty() ? (error = "bad --week " + v, o) : o;
        } else if (a == "--this-week") {
            o.this_week = true;
        } else if (a == "--time-limit") {
            if (!value(v) || !read_seconds(v, o.time_limit)) return error.empty() ? (error = "bad --time-limit " + v, o) : o;
        } else if (a == "--linger") {
            if (!value(v) || !read_seconds(v, o.linger)) return error.empty() ? (error = "bad --linger " + v, o) : o;
        } else if (a == "--unpaced") {
            o.paced = false;
        } else if (a == "--bad-checksum") {
            if (!value(v) || !read_int(v, o.bad_checksum_page) || o.bad_checksum_page == 0)
                return error.empty() ? (error = "bad --bad-checksum " + v, o) : o;
        } else if (a == "--pause") {
            if (!value(v)) return o;
            std::size_t colon = v.find(':');
            if (colon == std::string::npos || !read_int(v.substr(0, colon), o.pause_page) || o.pause_page == 0 ||
                !read_seconds(v.substr(colon + 1), o.pause_seconds)) {
                error = "bad --pause " + v + " (expected PAGE:SECONDS)";
                return o;
            }
        } else if (a == "--noise") {
            o.noise = true;
        } else if (a == "--end-after") {
            if (!value(v) || !read_int(v, o.end_after) || o.end_after == 0)
                return error.empty() ? (error = "bad --end-after " + v, o) : o;
        } else if (a == "--extra-page") {
            o.extra_page = true;
        } else if (a == "--no-almanac") {
            o.no_almanac = true;
        } else if (a == "--hangup-after") {
            if (!value(v) || !read_int(v, o.hangup_after))
                return error.empty() ? (error = "bad --hangup-after " + v, o) : o;
        } else if (a == "--silent") {
            o.silent = true;
        } else {
            error = "unknown option '" + a + "'";
            return o;
        }
    }
    if (o.yuma_file.empty() && o.replay_file.empty() && !o.no_almanac && !o.silent)
        error = "no almanac: give a YUMA file or --replay";
    else if (o.this_week && (o.week >= 0 || o.yuma_file.empty()))
        error = "--this-week moves a YUMA file's almanac, without --week";
    return o;
}

} // namespace oncore
