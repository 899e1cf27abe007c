// One satellite's element set: the mean elements that SGP4/SDP4 reads, with
// its epoch, drag terms and identification. The converter makes it, the TLE
// writer writes it as a name line and two element lines, the reader reads
// those back, and the OMM writers write it in full precision. A plain value
// type.
#pragma once

#include <string>
#include <string_view>

namespace tle {

struct ElementSet {
    std::string name;                      // the name line: "GPS PRN=05"
    long catalogue_number = 0;             // 0..339999 fit line 1 (Alpha-5 above 99999)
    char classification = 'U';
    std::string international_designator;  // columns 10-17 of line 1 ("11036A"), trailing blanks dropped
    int epoch_year = 0;                    // four digits; line 1 holds 1957..2056 as two
    double epoch_day = 0;                  // UTC day of the year with fraction, 1.0 = January 1 0h
    double mean_motion_dot_rev_per_day2 = 0;   // as printed: the first derivative / 2
    double mean_motion_ddot_rev_per_day3 = 0;  // as printed: the second derivative / 6
    double bstar_per_earth_radius = 0;
    int ephemeris_type = 0;
    long element_set_number = 0;
    double inclination_deg = 0;
    double right_ascension_deg = 0;
    double eccentricity = 0;
    double argument_of_perigee_deg = 0;
    double mean_anomaly_deg = 0;
    double mean_motion_rev_per_day = 0;
    long revolution_number = 0;
};

// Julian date (UTC) of the set's epoch.
double epoch_julian_date(const ElementSet& set);

// Julian date of January 1, 0h UTC of a year from 1901 to 2099.
double julian_date_of_january_1(int year);

// The COSPAR ID of a designator of line 1: "98765B" is "1998-765B" (launch
// years 57..99 are 19xx, the others 20xx); empty when it is not of that form.
std::string cospar_id_of_designator(std::string_view designator);

// Line 1's designator of a COSPAR ID: "2011-036A" is "11036A"; empty when
// the ID is shorter than that form.
std::string designator_of_cospar_id(std::string_view cospar_id);

} // namespace tle
