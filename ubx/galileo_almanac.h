// Galileo I/NAV almanacs (Galileo OS SIS ICD, issue 2.0, section 4.3.5,
// word types 7 to 10): three satellites' almanacs over four words of one
// IODa, the first from word types 7 and 8, the second from 8 and 9, the
// third from 9 and 10.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/galileo_inav.h"

#include <array>
#include <optional>
#include <vector>

namespace ubx {

// The IODa of a word type 7 to 10, or inav_iodnav_unknown.
int inav_ioda(const InavWord& word);

// The almanacs that word types 7 to 10 (in that order; any may be missing)
// complete: each pair of neighbouring words of one IODa whose SVID is not 0
// gives one. Each as an almanac ephemeris (gnss::KeplerianEphemeris::almanac)
// of system 'E', prn the SVID, toe the almanac's t0a, and week the
// broadcast WNa (GST week modulo 4): the reader widens it.
std::vector<gnss::KeplerianEphemeris> inav_almanacs(const std::array<std::optional<InavWord>, 4>& types_7_to_10);

} // namespace ubx
