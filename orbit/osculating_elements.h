// The two-body elements of a position and velocity: the osculating orbit,
// a start for the fit of mean elements.
#pragma once

#include "tle/element_set.h"
#include "tle/read.h"

#include <array>

namespace orbit {

// `base` (its identification and epoch kept) with the inclination, right
// ascension, eccentricity, argument of perigee, mean anomaly and mean motion
// of the two-body orbit through the TEME state, by the WGS-72 gravitational
// parameter. Where the node or the perigee is undefined (an equatorial or a
// circular orbit) its angle is 0 and the next angle is counted from the
// x axis or the node.
tle::ElementSet osculating_elements(tle::ElementSet base, const std::array<double, 3>& position_km,
                                    const std::array<double, 3>& velocity_km_per_s);

} // namespace orbit
