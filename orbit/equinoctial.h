// Equinoctial elements: the mean elements of an element set in a form that
// stays regular on circular orbits and on equatorial ones, prograde or
// retrograde. The retrograde factor picks the pole about which the node is
// measured: +1 keeps the form regular from 0 up to nearly 180 degrees,
// -1 from just above 0 up to 180 degrees.
#pragma once

#include "tle/element_set.h"
#include "tle/read.h"

namespace orbit {

struct EquinoctialElements {
    double mean_motion_rev_per_day = 0;
    double h = 0;                       // e sin(perigee longitude)
    double k = 0;                       // e cos(perigee longitude)
    double p = 0;                       // tan(i/2)^f sin(node)
    double q = 0;                       // tan(i/2)^f cos(node)
    double mean_longitude_rad = 0;      // mean anomaly + perigee longitude
    int retrograde_factor = 1;          // f; perigee longitude = argument of perigee + f node
};

// +1 below 90 degrees of inclination, -1 from 90 on.
int retrograde_factor_for(double inclination_deg);

EquinoctialElements equinoctial_from(const tle::ElementSet& elements, int retrograde_factor);

// `elements` with its six mean elements replaced by those of `equinoctial`:
// eccentricity >= 0, inclination in [0, 180], angles in [0, 360). Where
// the node or the perigee is undefined (p = q = 0, h = k = 0) its angle is 0
// and the sum of angles that is defined is carried by the next one.
tle::ElementSet with_equinoctial(tle::ElementSet elements, const EquinoctialElements& equinoctial);

} // namespace orbit
