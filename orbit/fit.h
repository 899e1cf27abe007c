// Mean elements fitted to the almanac's own orbit: the element set whose
// SGP4/SDP4 positions follow the track most closely in the least-squares
// sense, at the start set's epoch and with its drag terms.
#pragma once

#include "orbit/almanac_track.h"
#include "orbit/sgp4.h"

namespace orbit {

inline constexpr int max_fit_iterations = 30;

enum class FitOutcome {
    converged,      // a step changed no digit that an element set prints
    not_converged,  // still changing after max_fit_iterations steps
    refused,        // the propagator refused the start or a step's elements
};

struct FitResult {
    FitOutcome outcome = FitOutcome::refused;
    TwoLineElements elements;            // eccentricity >= 0, angles in [0, 360)
    int iterations = 0;
    Sgp4Error error = Sgp4Error::none;   // the propagator's reason when refused
};

// Gauss-Newton from `start` over the equinoctial elements (mean motion,
// h = e sin(w + node), k = e cos(w + node), p = tan(i/2) sin node,
// q = tan(i/2) cos node, mean longitude), free of singularity at e = 0.
FitResult fit_mean_elements(const TwoLineElements& start, const AlmanacTrack& track);

} // namespace orbit
