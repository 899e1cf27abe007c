// A set for the tests: that of an almanac record of PRN 7 (GPS week 2309)
// as the converter makes it, identified by its PRN, no drag terms.
#pragma once

#include "tle/element_set.h"

inline tle::ElementSet prn_7_set() {
    tle::ElementSet s;
    s.name = "GPS PRN=07";
    s.catalogue_number = 7;
    s.international_designator = "00  0  0";
    s.epoch_year = 2024;
    s.epoch_day = 102.693125;
    s.inclination_deg = 55.07468385;
    s.right_ascension_deg = 330.08289243;
    s.eccentricity = 0.005123456789;
    s.argument_of_perigee_deg = 50.22222649;
    s.mean_anomaly_deg = 218.59323816;
    s.mean_motion_rev_per_day = 2.00565829;
    return s;
}
