// A satellite's passes over a span: where it rises above the site's limit
// (the mask, or the horizon where higher), culminates and sets. The
// crossings are bracketed on a coarse grid and refined by bisection, the
// culmination by a golden-section search around the highest grid point.
#pragma once

#include "sky/look.h"
#include "sky/satellite.h"
#include "sky/visibility.h"

#include <optional>
#include <vector>

namespace sky {

// The grid that brackets crossings. A GNSS satellite (period 11 h or more)
// moves at most about half a degree a minute across the sky, so it crosses
// the limit twice within the grid only where it grazes it (a pass of less
// than four minutes, a fraction of a degree high) or past a horizon notch
// narrower than two degrees of its track.
inline constexpr double pass_bracket_step_s = 240.0;
// Bisection stops when the crossing is known to this.
inline constexpr double pass_crossing_tolerance_s = 0.01;

struct Pass {
    std::optional<UtcSeconds> rise;  // nothing: already up at the span's start
    UtcSeconds culmination = 0;
    double max_elevation_deg = 0;
    std::optional<UtcSeconds> set;   // nothing: still up at the span's end
};

std::vector<Pass> passes_of(const Satellite& satellite, const Topocentre& site, const Visibility& visibility,
                            UtcSeconds from, UtcSeconds to);

// The satellite's look at an instant; nothing where the model fails.
std::optional<Look> look_of(const Satellite& satellite, const Topocentre& site, UtcSeconds t);

// Whether the elevation grows at t (over the next half minute).
bool rising(const Satellite& satellite, const Topocentre& site, UtcSeconds t);

} // namespace sky
