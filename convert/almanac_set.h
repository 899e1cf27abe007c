// An almanac record's element set on its way to the file: its plain set as
// the writer writes it, checked (the line layout, SGP4/SDP4 around the
// epoch); with --fit the fitted set in its place when the fit is better,
// checked the same way.
#pragma once

#include "convert/outcome.h"
#include "convert/record_conversion.h"
#include "satellites/identity_lookup.h"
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

// An almanac record's set for the satellite `found` names: line 1 carries
// its KELBRIN.XRF entry's columns, else the table's identity when Alpha-5
// holds its catalogue number, else the PRN. The OMM message carries the
// identity even beyond Alpha-5, and its epoch is the set's instant itself,
// to the microsecond (the TLE's epoch day keeps its own correction to UTC).
struct IdentifiedAlmanacSet {
    AlmanacLines lines;
    tle::ElementSet message;
    // The table's catalogue number has no place in line 1: no set in the
    // element set file, the message still goes to the OMM file.
    std::optional<std::string> beyond_alpha5;
};
IdentifiedAlmanacSet identified_almanac_set(const RecordValues& values, const Conversion& conversion,
                                            const satellites::FoundIdentity& found, bool fit,
                                            const std::string& record_name);

// Why a set whose catalogue number line 1 cannot hold is not written, as
// the report shows it.
std::string beyond_alpha5_refusal(long catalogue_number, const std::string& name);

} // namespace convert
