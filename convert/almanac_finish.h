// An almanac record's candidate made into its finished set: converted with
// the run's era and time settings, fitted with --fit, identified and
// checked, with what the run loop writes and shows. Nothing here prints.
#pragma once

#include "convert/almanac_set.h"
#include "convert/record_conversion.h"
#include "convert/source_item.h"
#include "satellites/identities.h"
#include "time/leap_seconds.h"
#include "time/offset_file.h"
#include "time/ut1_utc.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace convert {

// What a run gives every almanac record's conversion.
struct AlmanacSetting {
    int clock_year = 0;
    const time_scale::OffsetSetting* offset = nullptr;
    const time_scale::LeapSecondTable* leap_seconds = nullptr;
    std::optional<std::int64_t> full_week;  // the era of the 10-bit weeks, when known
    bool fit = false;
    int fit_days = 1;
    // UT1-UTC at a set's epoch (UTC seconds since 1980-01-06): asked only
    // for a fit.
    std::function<time_scale::Ut1Utc(double epoch_utc_seconds)> ut1;
    const satellites::Identities* identities = nullptr;
};

struct FinishedAlmanacSet {
    Conversion conversion;
    // The record is refused before a set is made (no orbit in its SQRT(A),
    // an epoch no element set holds): the red line.
    std::optional<std::string> refusal;
    // Why the satellite table does not name it (a yellow line), or empty.
    std::string not_in_table;
    IdentifiedAlmanacSet set;
    bool identified_by_table = false;
    // The UT1-UTC the fit was turned by, when there was a fit.
    std::optional<time_scale::Ut1Utc> ut1;
    // The fit gave the set written.
    bool fitted() const { return set.lines.fit && set.lines.fit->kind == Outcome::Kind::fitted; }
};

FinishedAlmanacSet finish_almanac_set(const AlmanacCandidate& candidate, const AlmanacSetting& setting);

} // namespace convert
