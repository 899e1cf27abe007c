// The values of a message as text, the same in every form: numbers in the
// shortest decimal form that reads back to the same double, the epoch in
// UTC to the microsecond.
#pragma once

#include "omm/writers.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace omm {

// "2.00565829", "0", "-0.000123": fixed notation, no exponent.
std::string number_text(double value);

// "2016-03-02T16:44:31.123456" of a year and UTC day of the year with
// fraction, rounded to the microsecond.
std::string epoch_text(int year, double epoch_day);

struct Field {
    std::string_view name;  // "MEAN_MOTION"
    std::string text;
    bool is_text = false;   // a string in JSON, not a number
};

// The fields in the order of the public catalogue's CSV columns:
// OBJECT_NAME, OBJECT_ID, EPOCH, MEAN_MOTION, ECCENTRICITY, INCLINATION,
// RA_OF_ASC_NODE, ARG_OF_PERICENTER, MEAN_ANOMALY, EPHEMERIS_TYPE,
// CLASSIFICATION_TYPE, NORAD_CAT_ID, ELEMENT_SET_NO, REV_AT_EPOCH, BSTAR,
// MEAN_MOTION_DOT, MEAN_MOTION_DDOT.
std::vector<Field> catalogue_fields(const tle::ElementSet& set);

// The value of a named field of catalogue_fields.
const std::string& field_text(const std::vector<Field>& fields, std::string_view name);

} // namespace omm
