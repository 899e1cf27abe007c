// BeiDou D1 almanac pages (BDS-SIS-ICD B1I, version 3.0, sections 5.2.3 and
// 5.2.4): subframe 4 pages 1-24 carry the almanacs of PRN 1-24, subframe 5
// pages 1-6 those of PRN 25-30; subframe 5 pages 7 and 8 give the health of
// PRN 1-30, page 8 the almanac's week WNa and toa. Subframe 5 pages 11-24
// carry the extended almanac of PRN 31-63 only where the AmEpID of the
// frame's subframe 4 page is 11: then pages 11-23 are almanacs, laid out as
// the others, and page 24 the health of thirteen PRNs, the AmID of each page
// telling which (01: PRN 31-43, 10: 44-56, 11: 57-63). Any other AmEpID
// leaves those pages reserved. The GEO satellites' D2 carries the same
// pages in its subframe 5 (section 5.3.3): pages 37-60 the almanacs of PRN
// 1-24, pages 95-100 those of PRN 25-30, pages 35 and 36 laid out as D1's
// pages 7 and 8, pages 103-115 and 116 as D1's 11-23 and 24.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/beidou_d1.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ubx {

// The page number Pnum of a subframe 4 or 5.
int d1_page_number(const D1Subframe& subframe);

// Each function below reads a D1 subframe, or with `d2` a D2 one. Those
// given `extension_announced` read subframe 5 pages 11-24 (D2: 103-116)
// only when it is true: when the AmEpID heard last announces them (see
// almanac_extension_announced).

// The almanac a subframe 4 or 5 page carries, when it carries one (its
// SQRT(A) not 0): an almanac ephemeris (gnss::KeplerianEphemeris::almanac)
// of system 'C', message "D1" or "D2", toe its toa, week 0 (the week comes
// from page 8), health 0 (the health comes from pages 7, 8 and 24).
std::optional<gnss::KeplerianEphemeris> d1_almanac(const D1Subframe& subframe, bool d2 = false,
                                                   bool extension_announced = false);

// Subframe 5 page 8: the almanac's week (BDT week modulo 256) and toa.
struct D1AlmanacTime {
    int week_8bit = 0;
    double toa_s = 0;
};
std::optional<D1AlmanacTime> d1_almanac_time(const D1Subframe& subframe, bool d2 = false);

// Subframe 5 pages 7, 8 and 24: the 9-bit health Hea_i of the almanac of
// each PRN they list (1-19, 20-30; page 24 those its AmID names), as (PRN,
// health); 0 is a healthy satellite, the highest bit a clock that is not,
// the other bits signals and message (section 5.2.4, satellite health
// information). Empty for any other page.
std::vector<std::pair<int, int>> d1_almanac_health(const D1Subframe& subframe, bool d2 = false,
                                                   bool extension_announced = false);

// The AmEpID of an almanac page of PRN 1-30 (subframe 4 pages 1-24,
// subframe 5 pages 1-6; D2 pages 37-60 and 95-100): its last two bits.
std::optional<int> d1_almanac_extension_id(const D1Subframe& subframe, bool d2 = false);

// An AmEpID as a satellite sent it, with the SOW of its page.
struct AlmanacExtensionHeard {
    std::uint32_t sow = 0;
    int am_ep_id = 0;
};

// Whether the AmEpID heard announces the extended almanac in a page of
// subframe 5 sent at page_sow: it is 11 and came within the same round of
// pages, that is for D1 the frame's own subframe 4 (30 s a frame, section
// 5.2.2) and for D2 the 120 pages of subframe 5 (3 s each, 360 s a round,
// section 5.3.1).
bool almanac_extension_announced(const AlmanacExtensionHeard& heard, std::uint32_t page_sow, bool d2 = false);

} // namespace ubx
