// BeiDou D1 almanac pages (BDS-SIS-ICD B1I, version 3.0, sections 5.2.3 and
// 5.2.4.15): subframe 4 pages 1-24 carry the almanacs of PRN 1-24,
// subframe 5 pages 1-6 those of PRN 25-30, and subframe 5 pages 11-23 those
// of PRN 31-63 (the AmID of each page telling which thirteen); subframe 5
// pages 7 and 8 give the health of PRN 1-30, page 8 the almanac's week WNa
// and toa. The GEO satellites' D2 carries the same pages in its subframe 5
// (section 5.3.3): pages 37-60 the almanacs of PRN 1-24, pages 95-100 those
// of PRN 25-30, pages 35 and 36 laid out as D1's pages 7 and 8.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/beidou_d1.h"

#include <optional>
#include <utility>
#include <vector>

namespace ubx {

// The page number Pnum of a subframe 4 or 5.
int d1_page_number(const D1Subframe& subframe);

// Each function below reads a D1 subframe, or with `d2` a D2 one.

// The almanac a subframe 4 or 5 page carries, when it carries one (its
// SQRT(A) not 0): an almanac ephemeris (gnss::KeplerianEphemeris::almanac)
// of system 'C', message "D1" or "D2", toe its toa, week 0 (the week comes
// from page 8), health 0 (the health comes from pages 7 and 8).
std::optional<gnss::KeplerianEphemeris> d1_almanac(const D1Subframe& subframe, bool d2 = false);

// Subframe 5 page 8: the almanac's week (BDT week modulo 256) and toa.
struct D1AlmanacTime {
    int week_8bit = 0;
    double toa_s = 0;
};
std::optional<D1AlmanacTime> d1_almanac_time(const D1Subframe& subframe, bool d2 = false);

// Subframe 5 pages 7 and 8: the 9-bit health Hea_i of the almanac of each
// PRN they list (1-19, 20-30), as (PRN, health); 0 is a healthy satellite,
// the highest bit a clock that is not, the other bits signals and message
// (section 5.2.4, satellite health information). Empty for any other page.
std::vector<std::pair<int, int>> d1_almanac_health(const D1Subframe& subframe, bool d2 = false);

} // namespace ubx
