// An almanac record's element set on its way to the file: its plain set as
// the writer writes it, checked (the line layout, SGP4/SDP4 around the
// epoch); with --fit the fitted set in its place when the fit is better,
// checked the same way.
#pragma once

#include "convert/outcome.h"
#include "convert/record_conversion.h"
#include "tle/element_set.h"

#include <optional>
#include <string>

namespace convert {

struct AlmanacLines {
    std::string lines;                   // the satellite's three lines
    tle::ElementSet set;                 // their values
    std::optional<Outcome> fit;          // with --fit, once the plain set passed: what the fit gave
    std::optional<std::string> refusal;  // why the record gets no set, as the report shows it
};

// `plain` is the conversion's set as identified for its lines (its
// KELBRIN.XRF entry, its identity or its PRN); messages name the record as
// `record_name`.
AlmanacLines almanac_lines(const RecordValues& values, const Conversion& conversion, const tle::ElementSet& plain,
                           bool fit, const std::string& record_name);

} // namespace convert
