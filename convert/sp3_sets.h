// Fitted element sets from a precise orbit file: per satellite, the mean
// elements that make SGP4/SDP4 follow its precise positions (the newest
// three days of them at most), with the epoch at its newest position. The
// fit is the one bench/truth takes for the model's limit (precise_fit.h).
#pragma once

#include "convert/source_sets.h"
#include "sp3/precise_orbit.h"
#include "time/leap_seconds.h"

#include <string>
#include <vector>

namespace convert {

// Fewer positions than this, or positions that cover less than
// shortest_span_s: no set.
inline constexpr std::size_t fewest_precise_epochs = 4;

// One entry per satellite of the file, in the order GPS, GLONASS, Galileo,
// BeiDou, QZSS, NavIC and by number; a system without element sets (SBAS,
// LEO) is left out and named. A satellite the lookup does not know is
// refused with `unknown_reason`. With fit_days above 1 each fit also
// follows the orbit on to fit_days after the newest position: the orbit
// integrated from its last 12 hours of positions (orbit/integrated_orbit.h).
std::vector<SatelliteSet> precise_element_sets(const sp3::PreciseOrbitFile& file,
                                               const time_scale::LeapSecondTable& leap_seconds,
                                               const time_scale::Ut1Setting& ut1, const IdentityLookup& identity,
                                               const std::string& unknown_reason, int fit_days = 1);

// The fitted sets as broadcast items, and the summary per system.
SourceSets sp3_sets(const sp3::PreciseOrbitFile& file, const time_scale::LeapSecondTable& leap_seconds,
                    const time_scale::Ut1Setting& ut1, const IdentityLookup& identity, const std::string& unknown_reason,
                    int fit_days = 1);

} // namespace convert
