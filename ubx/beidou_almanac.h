// BeiDou D1 almanac pages (BDS-SIS-ICD B1I, version 3.0, sections 5.2.3 and
// 5.2.4.15): subframe 4 pages 1-24 carry the almanacs of PRN 1-24,
// subframe 5 pages 1-6 those of PRN 25-30, and subframe 5 pages 11-23 those
// of PRN 31-63 (the AmID of each page telling which thirteen); subframe 5
// page 8 gives the almanac's week WNa and toa.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/beidou_d1.h"

#include <optional>

namespace ubx {

// The page number Pnum of a subframe 4 or 5.
int d1_page_number(const D1Subframe& subframe);

// The almanac a subframe 4 or 5 page carries, when it carries one (its
// SQRT(A) not 0): an almanac ephemeris (gnss::KeplerianEphemeris::almanac)
// of system 'C', toe its toa, week 0 (the week comes from page 8).
std::optional<gnss::KeplerianEphemeris> d1_almanac(const D1Subframe& subframe);

// Subframe 5 page 8: the almanac's week (BDT week modulo 256) and toa.
struct D1AlmanacTime {
    int week_8bit = 0;
    double toa_s = 0;
};
std::optional<D1AlmanacTime> d1_almanac_time(const D1Subframe& subframe);

} // namespace ubx
