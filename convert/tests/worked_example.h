// The values of one almanac record that the conversion tests work through
// by hand: PRN 7 of week 261.
#pragma once

#include "convert/record_values.h"

namespace convert::test_support {

inline RecordValues worked_example() {
    RecordValues v;
    v.prn = 7;
    v.eccentricity = 0.5123456789E-002;
    v.time_of_applicability = 405504.0000;
    v.inclination = 0.9612345678;
    v.sqrt_a = 5153.654300;
    v.right_ascension_at_toa = 0.2345678901E+001;
    v.argument_of_perigee = 0.8765432100;
    v.mean_anomaly = -0.2468013579E+001;
    v.week = 261;
    return v;
}

} // namespace convert::test_support
