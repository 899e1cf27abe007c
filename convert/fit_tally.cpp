/*
 * Pools the fitted records' squared errors and sample counts into one rms and keeps a pointer to
 * the record of largest rms; plain and refused outcomes are skipped.
 */
#include "convert/fit_tally.h"

#include <cmath>
#include <cstddef>

namespace convert {

FitTally tally_fits(const std::vector<RecordFit>& fits) {
    FitTally tally;
    double sum_of_squares = 0;
    std::size_t points = 0;
    for (const RecordFit& f : fits) {
        if (f.outcome.kind != Outcome::Kind::fitted) continue;
        ++tally.fitted;
        sum_of_squares += f.outcome.accuracy.sum_of_squares_km2;
        points += f.outcome.accuracy.points;
        if (!tally.worst || f.outcome.accuracy.rms_km > tally.worst->outcome.accuracy.rms_km) tally.worst = &f;
    }
    // Pooled, not averaged: 100 samples summing 400 km² and 100 summing 0 give sqrt(400/200) ≈
    // 1.414 km.
    if (tally.worst) tally.rms_km = std::sqrt(sum_of_squares / points);
    return tally;
}

} // namespace convert
