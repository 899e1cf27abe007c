// An almanac record's candidate made into its finished set: converted with
// the run's era and time settings, fitted with --fit, identified and
// checked, with what the run loop writes and shows. Nothing here prints.
#pragma once

#include "convert/almanac_set.h"
#include "convert/record_conversion.h"
#include "convert/source_item.h"
#include "convert/source_sets.h"
#include "satellites/identities.h"
#include "time/leap_seconds.h"
#include "time/offset_file.h"
#include "time/ut1_utc.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace convert {

// The era of the almanac records' 10-bit weeks, and what gave it when not
// the command line ("the newest GPS ephemeris").
struct AlmanacEra {
    std::optional<std::int64_t> full_week;
    std::string from;
};
// The era a u-blox log or several sources' ephemerides give the almanac
// records, else the week given.
AlmanacEra almanac_era(const SourceSets& sets, std::optional<std::int64_t> given_full_week);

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
    // A QZSS record (PRN 193..202), whose set is written as a GPS one.
    bool qzss = false;
    // The fit gave the set written.
    bool fitted() const { return set.lines.fit && set.lines.fit->kind == Outcome::Kind::fitted; }
    // The red line that refuses it, whichever step refused it: the record,
    // the fit, or line 1 that cannot hold its catalogue number.
    std::optional<std::string> refused() const;
    // The OMM message: every set the fit did not refuse, line 1's refusal
    // notwithstanding; null otherwise.
    const tle::ElementSet* omm_message() const;
    // The set's epoch, GPS seconds since 1980-01-06.
    double epoch_gps_seconds() const;
};

FinishedAlmanacSet finish_almanac_set(const AlmanacCandidate& candidate, const AlmanacSetting& setting);

} // namespace convert
