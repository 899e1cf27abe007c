// The fits of an almanac run summed up: how many records were fitted, the
// rms over every sample of their fitted sets, and the worst of them.
#pragma once

#include "convert/outcome.h"

#include <vector>

namespace convert {

// What the fit gave one record.
struct RecordFit {
    int prn = 0;
    Outcome outcome;
};

struct FitTally {
    int fitted = 0;
    double rms_km = 0;                // over the samples of every fitted set
    const RecordFit* worst = nullptr;  // the fitted set of the largest rms; null when none was fitted
};

FitTally tally_fits(const std::vector<RecordFit>& fits);

} // namespace convert
