// A two-line element set as published: the mean elements that SGP4/SDP4
// reads, with the identification and epoch of line 1. A plain value type.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace orbit {

struct TwoLineElements {
    int catalogue_number = 0;
    char classification = 'U';
    std::string international_designator;  // columns 10-17, trailing blanks dropped
    int epoch_year = 0;                    // four digits: 57..99 -> 19xx, 00..56 -> 20xx
    double epoch_day = 0;                  // UTC day of the year with fraction, 1.0 = Jan 1 0h
    double mean_motion_dot = 0;            // rev/day^2, as printed (first derivative / 2)
    double mean_motion_ddot = 0;           // rev/day^3, as printed (second derivative / 6)
    double bstar = 0;                      // 1/earth radii
    int ephemeris_type = 0;
    int element_set_number = 0;
    double inclination_deg = 0;
    double right_ascension_deg = 0;
    double eccentricity = 0;
    double argument_of_perigee_deg = 0;
    double mean_anomaly_deg = 0;
    double mean_motion_rev_per_day = 0;
    long revolution_number = 0;
};

// Why a pair of lines is not a readable element set: which line (1 or 2),
// which field, and what is wrong with it.
struct TleReadError {
    int line = 0;
    std::string field;
    std::string reason;
    std::string message() const;  // "line 2, eccentricity: not a number"
};

struct TleReadOptions {
    bool check_checksum = true;
};

// Reads two element lines (69 columns each; a trailing CR or LF is ignored).
std::variant<TwoLineElements, TleReadError> read_two_line_elements(std::string_view line1, std::string_view line2,
                                                                   TleReadOptions options = {});

// Julian date (UTC) of the element set's epoch.
double epoch_julian_date(const TwoLineElements& elements);

// Julian date of January 1, 0h UTC of a year from 1901 to 2099.
double julian_date_of_january_1(int year);

} // namespace orbit
