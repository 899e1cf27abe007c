// Mean elements fitted to the almanac's own orbit: the element set whose
// SGP4/SDP4 positions follow the track most closely in the least-squares
// sense, at the start set's epoch and with its drag terms.
#pragma once

#include "orbit/almanac_track.h"
#include "orbit/sgp4.h"

namespace orbit {

inline constexpr int max_fit_iterations = 30;

enum class FitOutcome {
    converged,      // a step moved what the elements define by less than half a printed
                    // digit, or the sum of squares fell no further than the arithmetic's noise
    not_converged,  // still improving after max_fit_iterations steps (the best elements are kept)
    refused,        // the propagator refused the start set, or an iterate's neighbours on both sides
};

struct FitResult {
    FitOutcome outcome = FitOutcome::refused;
    tle::ElementSet elements;            // eccentricity >= 0, angles in [0, 360)
    int iterations = 0;
    Sgp4Error error = Sgp4Error::none;   // the propagator's reason when refused
};

// Gauss-Newton from `start` over the equinoctial elements (orbit/equinoctial.h)
// with the retrograde factor of the start's inclination, so that neither
// e = 0 nor i = 0 or 180 degrees is a singularity. No step that raises the
// sum of squares is taken: the elements returned are the best met. Each
// point's residuals count with its weight.
FitResult fit_mean_elements(const tle::ElementSet& start, const AlmanacTrack& track);

} // namespace orbit
