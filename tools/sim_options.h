// The command line of the receiver simulator.
#pragma once

#include <string>
#include <vector>

namespace oncore {

struct SimOptions {
    std::string yuma_file;       // almanac to send as pages
    std::string replay_file;     // recorded answer to "@@Be" sent instead
    int week = -1;               // week for the pages; -1: the file's week
    bool this_week = false;      // the almanac moved to the clock's GPS week and time of week
    std::string log_file;        // log of what arrived, and of what was sent
    std::string path_file;       // where to write the slave path (also on stdout)
    double time_limit = 0;       // seconds; 0: none
    double linger = 2.0;         // seconds the slave may stay closed before the end; 0: never end so
    bool paced = true;           // send messages no faster than the line rate
    // Faults.
    int bad_checksum_page = 0;   // 1-based page number in the order sent
    int pause_page = 0;
    double pause_seconds = 0;
    bool noise = false;
    int end_after = 0;           // send the end page after this many pages
    bool extra_page = false;
    bool no_almanac = false;
    int hangup_after = -1;       // close the master after this many pages; -1: never
    bool silent = false;
    bool version = false;        // --version
};

// Parses the arguments (without the program name). On an error `error` is
// set and the result is meaningless. `help` is set by --help.
SimOptions parse_options(const std::vector<std::string>& arguments, std::string& error, bool& help);

std::string usage_text();

} // namespace oncore
