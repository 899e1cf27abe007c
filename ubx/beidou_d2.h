// BeiDou D2 navigation messages of the geostationary satellites
// (BDS-SIS-ICD B1I, version 3.0, section 5.3): subframes framed and coded
// as D1's (ubx/beidou_d1.h), each frame 3 s; subframe 1 comes in ten pages
// (page number Pnum in bits 43-46), which together carry the ephemeris that
// D1 sends in subframes 1 to 3.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/beidou_d1.h"

#include <array>
#include <optional>

namespace ubx {

// The page number (1-10 for the pages of subframe 1) of a D2 subframe.
int d2_page_number(const D1Subframe& subframe);

// Subframe 1 pages 1 to 10 of one pass (their SOW 3 s apart, page 1 first)
// as an ephemeris, the same one the D1 path gives for the same values:
// message "D2", its week the BDT week of page 1 moved by one where toe lies
// over half a week from the SOW.
std::optional<gnss::KeplerianEphemeris> d2_ephemeris(int prn, const std::array<D1Subframe, 10>& pages);

} // namespace ubx
