// The element sets gnss-sky works on, from whatever file it is given:
// three-line sets, OMM in any form the suite writes, or a source kelbrin
// reads, converted in memory through convert/. Prints nothing.
#pragma once

#include "sky/earth_rotation.h"
#include "tle/element_set.h"

#include <string>
#include <vector>

namespace gnss_sky {

struct InputSets {
    std::vector<tle::ElementSet> sets;
    std::string form;                   // "element sets", "OMM (JSON)", "a u-blox log", ...
    std::vector<std::string> notes;     // records or satellites left without a set, and why
    std::string error;                  // why the file gave nothing (then sets is empty)
};

// `around` dates an almanac whose records carry a 10-bit week: its era is
// that of `around`'s year.
InputSets read_input_sets(const std::string& path, sky::UtcSeconds around);

// The sets of a text of three-line sets (names as the suite writes them;
// lines 1 and 2 alone take the catalogue number as the name). Nothing when
// no line pair reads as a set.
std::vector<tle::ElementSet> read_three_line_sets(const std::string& text);

} // namespace gnss_sky
