// RINEX navigation files (versions 2.x, 3.x and 4.x): the Keplerian
// broadcast ephemerides of GPS (LNAV), QZSS (LNAV), Galileo (I/NAV, F/NAV),
// BeiDou (D1, D2) and NavIC (LNAV), and the state vectors of GLONASS (FDMA),
// as orbits; every other record (SBAS, the CNAV messages, the 4.x
// STO/EOP/ION messages) is passed over and only counted.
#pragma once

#include "gnss/navigation_data.h"
#include "text/line_reader.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rinex {

// True when the text starts with a "RINEX VERSION / TYPE" line of a
// navigation file of version 2, 3 or 4.
bool looks_like_rinex_navigation(std::string_view head);

// What a navigation file held: its broadcast data (each ephemeris with its
// line) and what is RINEX's own, its version and the count of every kind
// of record.
struct NavigationFile : gnss::NavigationData {
    double version = 0;
    std::map<std::string, int> records;   // every record, by kind, read or passed over
};

// GPS-UTC in seconds at a UTC instant (seconds since 1980-01-06 00:00:00
// UTC). GLONASS records are dated in UTC (their tb is UTC(SU) = UTC + 3 h):
// the reader reads them only when it is given this, and places them on the
// GPS scale with it.
using GpsMinusUtc = std::function<double(double utc_seconds)>;

// The ephemerides of a file's lines, or the reason the file is refused
// ("line 12: ..."): a header that is not a navigation file's, a record cut
// short, a field that is no number, an orbit that cannot be (no semi-major
// axis, eccentricity outside [0, 1)). A line longer than the suite's line
// limit is passed over. An ephemeris that repeats an earlier one of the
// same satellite character for character is counted but kept once. Without
// gps_minus_utc GLONASS records are counted and passed over. GLONASS records
// are read as they stand (slot 0 too): the checks of the data
// (convert/navigation_checks.h) judge their values and dates.
std::variant<NavigationFile, std::string> parse_navigation(const std::vector<std::string>& lines,
                                                           const GpsMinusUtc& gps_minus_utc = {});

// The same, the lines read one by one from the reader (plain or
// decompressing), so that a file of any size is never held whole; a failed
// read refuses the file with "cannot read NAME: reason".
std::variant<NavigationFile, std::string> read_navigation(text::LineReader& reader, const std::string& name,
                                                          const GpsMinusUtc& gps_minus_utc = {});

// The same for a file, plain or gzip-compressed; the reason names the file.
std::variant<NavigationFile, std::string> read_navigation_file(const std::string& path,
                                                               const GpsMinusUtc& gps_minus_utc = {});

// The PRN that element sets give a satellite: QZSS J01.. are 193..
int element_set_prn(char system, int prn);

} // namespace rinex
