// Writing an element set as GPS.TLE holds it: the name line and the two
// element lines with their checksums.
#pragma once

#include "tle/element_set.h"
#include "tle/read.h"

#include <string>

namespace tle {

// The three lines of one satellite, each ending in "\n". A value wider than
// its field lengthens its line; the line is kept whole (the form check of
// tle/form.h tells it).
std::string three_lines(const ElementSet& set);
void append_three_lines(std::string& out, const ElementSet& set);

// The set as its written lines carry it: written, then read back (the name
// line included). Every figure of a set (its fit, its accuracy, the
// SGP4/SDP4 check) is taken from what is written.
ReadResult as_written(const ElementSet& set);

} // namespace tle
