// RINEX 4.00 navigation files written from broadcast Keplerian ephemerides
// (GPS and QZSS LNAV, Galileo I/NAV and F/NAV, BeiDou D1 and D2), in the
// layout of the RINEX 4.00 format (IGS/RTCM RINEX WG, 2021, section 5 and
// tables A5, A8, A11, A14): a header of three lines, then for each
// ephemeris a "> EPH" line, the clock line and seven orbit lines of four
// values in D19.12 form (written with "e"); GLONASS FDMA state vectors as
// "> EPH R.. FDMA" records of the clock line and four orbit lines (the
// GLONASS FDMA table of the format's appendix).
#pragma once

#include "gnss/glonass_records.h"
#include "gnss/keplerian_ephemeris.h"

#include <ctime>
#include <string>
#include <vector>

namespace rinex {

// The header: the version and type line (system M, or the one system's
// letter), the program, the one who ran it (the package) and the UTC time
// it was made.
std::string navigation_header(const std::vector<gnss::KeplerianEphemeris>& ephemerides, const std::string& program,
                              std::time_t created);

// The record of one ephemeris, its lines ending in "\n". The epoch of the
// clock line is toc in the system's own time scale (GPS time for GPS and
// QZSS, GST for Galileo, BDT for BeiDou).
std::string ephemeris_record(const gnss::KeplerianEphemeris& ephemeris);

// The record of one GLONASS ephemeris. Its epoch is tb in UTC: the
// reference time less GPS - UTC as given; the clock line carries -tau_n,
// gamma_n and the frame time tk, the orbit lines the position, velocity and
// acceleration in km, km/s and km/s^2 with the health, the carrier channel
// and the age of the data, and the last line the status flags, the group
// delay difference, the accuracy index F_T and the health flags.
std::string glonass_record(const gnss::GlonassEphemeris& ephemeris, int gps_minus_utc_s);

// A whole file: the header and the records in the order given.
std::string navigation_text(const std::vector<gnss::KeplerianEphemeris>& ephemerides, const std::string& program,
                            std::time_t created);
// The same with GLONASS records after the others, dated with GPS - UTC as
// given.
std::string navigation_text(const std::vector<gnss::KeplerianEphemeris>& ephemerides,
                            const std::vector<gnss::GlonassEphemeris>& glonass, int gps_minus_utc_s,
                            const std::string& program, std::time_t created);

} // namespace rinex
