// The Keplerian orbit that GNSS satellites broadcast, as each system's user
// algorithm turns it into an Earth-fixed position: Kepler's equation on the
// mean motion corrected by delta n, the harmonic corrections of the argument
// of latitude, radius and inclination, a linear inclination rate, and a node
// that drifts at its own rate less the Earth's rotation. An almanac is the
// same orbit with every correction at zero and the inclination given whole.
//
// Each system brings its own constants and time scale. Times here are GPS
// seconds (since 1980-01-06 00:00:00 GPS): Galileo system time and NavIC
// time (whose weeks RINEX counts as GPS weeks) run with GPS time, BeiDou time
// 14 s behind it.
#pragma once

#include "gnss/broadcast_orbit.h"

#include <array>

namespace orbit {

// The orbit's record and each system's constants are gnss/'s.
using gnss::beidou_constants;
using gnss::galileo_constants;
using gnss::GnssConstants;
using gnss::gps_constants;
using gnss::HarmonicCorrections;
using gnss::KeplerianOrbit;
using gnss::navic_constants;
using gnss::qzss_constants;

// Eccentric anomaly of Kepler's equation M = E - e sin E (Newton's method).
double eccentric_anomaly_rad(double mean_anomaly_rad, double eccentricity);

// Earth-fixed position in metres at a GPS time; the time from the reference
// time is not wrapped at week ends.
std::array<double, 3> position_ecef_m(const KeplerianOrbit& orbit, double gps_seconds);

} // namespace orbit
