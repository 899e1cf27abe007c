// RINEX navigation files (versions 2.x, 3.x and 4.x): the Keplerian
// broadcast ephemerides of GPS (LNAV), QZSS (LNAV), Galileo (I/NAV, F/NAV)
// and BeiDou (D1, D2) as orbits; every other record (GLONASS, SBAS, NavIC,
// the CNAV messages, the 4.x STO/EOP/ION messages) is passed over and only
// counted.
#pragma once

#include "orbit/broadcast_track.h"
#include "yuma/line_reader.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rinex {

// True when the text starts with a "RINEX VERSION / TYPE" line of a
// navigation file of version 2, 3 or 4.
bool looks_like_rinex_navigation(std::string_view head);

struct Ephemeris {
    char system = 'G';        // RINEX letter: G GPS, E Galileo, C BeiDou, J QZSS
    int prn = 0;              // as the file numbers it (J01 is 1)
    std::string kind;         // "GPS LNAV", "Galileo F/NAV", ...
    long line_number = 0;     // of the record's first line
    orbit::BroadcastEphemeris broadcast;
};

struct NavigationFile {
    double version = 0;
    std::vector<Ephemeris> ephemerides;   // in the order of the file
    std::map<std::string, int> records;   // every record, by kind, read or passed over
};

// The ephemerides of a file's lines, or the reason the file is refused
// ("line 12: ..."): a header that is not a navigation file's, a record cut
// short, a field that is no number, an orbit that cannot be (no semi-major
// axis, eccentricity outside [0, 1)). A line longer than the suite's line
// limit is passed over. An ephemeris that repeats an earlier one of the
// same satellite character for character is counted but kept once.
std::variant<NavigationFile, std::string> parse_navigation(const std::vector<std::string>& lines);

// The same, the lines read one by one from the reader (plain or
// decompressing), so that a file of any size is never held whole; a failed
// read refuses the file with "cannot read NAME: reason".
std::variant<NavigationFile, std::string> read_navigation(yuma::LineReader& reader, const std::string& name);

// The same for a file, plain or gzip-compressed; the reason names the file.
std::variant<NavigationFile, std::string> read_navigation_file(const std::string& path);

// The PRN that element sets give a satellite: QZSS J01.. are 193..
int element_set_prn(char system, int prn);

} // namespace rinex
