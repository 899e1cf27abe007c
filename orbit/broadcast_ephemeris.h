// The one road from a broadcast Keplerian ephemeris, whatever read it (a
// RINEX navigation file, a u-blox log), to the orbit the fit samples: the
// conversion is gnss/'s (gnss/broadcast_orbit.h), named here as orbit/'s
// callers know it.
#pragma once

#include "gnss/broadcast_orbit.h"
#include "gnss/keplerian_ephemeris.h"
#include "orbit/broadcast_track.h"

namespace orbit {

using gnss::almanac_half_interval_s;
using gnss::broadcast_ephemeris;
using gnss::constants_of;

} // namespace orbit
