// The QZS almanac in QZSS L1C/A LNAV subframes 4 and 5 (IS-QZSS-PNT,
// section 4.1.2, the almanac pages): the pages of data ID 3 carry the
// almanacs of SV ID 1-9 (PRN 193-201) in GPS's page layout (IS-GPS-200,
// Table 20-VI), their eccentricity and inclination counted from the
// reference of the satellite's orbit; the page of SV ID 51 gives their
// week WNa and toa.
#pragma once

#include "gnss/keplerian_ephemeris.h"
#include "ubx/gps_lnav.h"

#include <optional>

namespace ubx {

// The data ID (word 3, bits 1-2) of a subframe 4 or 5 page: 1 GPS, 3 QZSS.
int lnav_data_id(const LnavWords& words);
inline constexpr int qzss_data_id = 3;

// The almanac of a QZSS page of data ID 3 whose SV ID is 1-9: an almanac
// ephemeris (gnss::KeplerianEphemeris::almanac) of system 'J', prn the SV
// ID (J01 is 1), toe its toa, week 0 (the week comes from SV ID 51).
std::optional<gnss::KeplerianEphemeris> qzss_almanac(const LnavAlmanacPage& page);

} // namespace ubx
