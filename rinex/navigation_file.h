// RINEX navigation files (versions 2.x, 3.x and 4.x): the Keplerian
// broadcast ephemerides of GPS (LNAV), QZSS (LNAV), Galileo (I/NAV, F/NAV),
// BeiDou (D1, D2) and NavIC (LNAV), and the state vectors of GLONASS (FDMA),
// as orbits; every other record (SBAS, the CNAV messages, the 4.x
// STO/EOP/ION messages) is passed over and only counted.
#pragma once

#include "gnss/broadcast_orbit.h"
#include "text/line_reader.h"
#include "time/ut1_utc.h"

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

struct Ephemeris {
    char system = 'G';        // RINEX letter: G GPS, R GLONASS, E Galileo, C BeiDou, J QZSS, I NavIC
    int prn = 0;              // as the file numbers it (J01 is 1; GLONASS by its slot)
    std::string kind;         // "GPS LNAV", "Galileo F/NAV", "GLONASS FDMA", ...
    long line_number = 0;     // of the record's first line
    // Where a log held it ("byte 1234 (2023-06-28 08:15:12 GPS)"), in
    // place of a line.
    std::string heard_at;
    double epoch_gps_seconds = 0;  // the record's clock epoch (toc) on the GPS scale
    gnss::BroadcastEphemeris broadcast;
};

// "line 12", or where a log held the ephemeris.
std::string place_of(const Ephemeris& ephemeris);

struct NavigationFile {
    double version = 0;
    std::vector<Ephemeris> ephemerides;   // in the order of the file
    std::map<std::string, int> records;   // every record, by kind, read or passed over
    // Records read but set aside for values no satellite sends, one line
    // each: "line 12: GLONASS record of R05 set aside: ...".
    std::vector<std::string> set_aside;
    // UT1-UTC as the file gives it (RINEX 4 EOP messages), in its order.
    std::vector<time_scale::Ut1Record> ut1_records;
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
// gps_minus_utc GLONASS records are counted and passed over. A GLONASS
// record with a value no satellite sends (glonass_checks.h) or dated outside
// the file's days is set aside.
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
