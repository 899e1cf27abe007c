// The one road from a broadcast Keplerian ephemeris, whatever read it (a
// RINEX navigation file, a u-blox log), to the orbit the fit samples.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "orbit/broadcast_track.h"

namespace orbit {

// An almanac's orbit is taken this long on either side of its time of
// applicability: together the three days a fit spans at most, as a GPS
// almanac's fitted set spans its epoch +-3 days at most.
inline constexpr double almanac_half_interval_s = 1.5 * 86400;

// The user-algorithm constants of the ephemeris' system.
GnssConstants constants_of(char system);

// The orbit with its reference time on the GPS scale, and the interval on
// either side of toe over which it holds: the broadcast fit interval for
// GPS and QZSS, 2 h for Galileo (a 4 h validity) and NavIC, 1 h for BeiDou (hourly
// uploads); almanac_half_interval_s for an almanac.
BroadcastEphemeris broadcast_ephemeris(const gnss::KeplerianEphemeris& ephemeris);

// The reference time of the ephemeris, GPS seconds since 1980-01-06.
double reference_gps_seconds(const gnss::KeplerianEphemeris& ephemeris);

} // namespace orbit
