// The element sets a source's items give, held in memory rather than
// written: each broadcast satellite's fitted set, and each almanac
// candidate converted and identified as the converter does (the plain set,
// no fit), with the problems that left a record or satellite without one.
// Nothing here prints.
#pragma once

#include "convert/source_sets.h"
#include "satellites/identities.h"
#include "time/leap_seconds.h"
#include "time/offset_file.h"
#include "tle/element_set.h"

#include <optional>
#include <string>
#include <vector>

namespace convert {

struct ItemSets {
    std::vector<tle::ElementSet> sets;
    std::vector<std::string> left_out;  // a record or satellite without a set, and why
    std::optional<std::string> ended;   // what ended the source early (a cut, a corrupted file, a read error)
};

// The almanacs' weeks take their era near `reference_week` when given (else
// near sets.almanac_week), else from `clock_year`.
ItemSets element_sets_of(const SourceSets& sets, int clock_year, const time_scale::OffsetSetting& offset,
                         const time_scale::LeapSecondTable& leap_seconds, const satellites::Identities& identities,
                         std::optional<std::int64_t> reference_week = std::nullopt);

} // namespace convert
