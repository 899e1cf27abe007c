// Fitted element sets (`kelbrin --fit`): for each record the mean elements
// that make SGP4/SDP4 follow the almanac's own orbit over the time of
// applicability plus and minus three days (or the --days after it, when
// more), or the plain set with the reason
// it stays.
#pragma once

#include "convert/outcome.h"
#include "convert/record_conversion.h"
#include "orbit/accuracy.h"
#include "tle/element_set.h"

#include <optional>
#include <string>
#include <string_view>

namespace convert {

// The value of a "Rate of Right Ascen" line: nothing when the line is
// missing or its text after the colon does not start with a number.
std::optional<double> rate_value(const std::optional<std::string>& text);

// The record's almanac orbit: its values, the full week and time of
// applicability of the conversion.
orbit::AlmanacElements almanac_elements(const RecordValues& values, const Conversion& conversion);

// Fits one record's set (convert/fit_and_check.h), starting from its plain
// set as identified for its lines; fitted, plain with the reason, or refused
// when SGP4/SDP4 refuses the plain set.
convert::Outcome choose_element_set(const RecordValues& values, const Conversion& conversion, const tle::ElementSet& plain);

// The set with the fitted elements, each angle as the writer's four decimals
// print it in [0, 360).
tle::ElementSet with_elements(tle::ElementSet set, const tle::ElementSet& elements);

} // namespace convert
