// RINEX navigation files (versions 2.x, 3.x and 4.x): the Keplerian
// broadcast ephemerides of GPS (LNAV), QZSS (LNAV), Galileo (I/NAV, F/NAV)
// and BeiDou (D1, D2) as orbits; every other record (GLONASS, SBAS, NavIC,
// the CNAV messages, the 4.x STO/EOP/ION messages) is passed over and only
// counted.
#pragma once

#include "orbit/broadcast_track.h"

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
    double epoch_gps_seconds = 0;  // the record's clock epoch (toc) on the GPS scale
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
// axis, eccentricity outside [0, 1)).
std::variant<NavigationFile, std::string> parse_navigation(const std::vector<std::string>& lines);

// The same for a file, plain or gzip-compressed; the reason names the file.
std::variant<NavigationFile, std::string> read_navigation_file(const std::string& path);

// The PRN that element sets give a satellite: QZSS J01.. are 193..
int element_set_prn(char system, int prn);

} // namespace rinex
