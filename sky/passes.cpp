/*
 * Finds passes by sampling the limit margin and the elevation every 240 s and walking runs of
 * samples at or above the limit. The sign change at each end of a run is bisected for the rise and
 * set. The culmination comes from a golden-section search around the run's highest sample. The
 * helpers propagate again at every probe; only the grid samples are kept.
 */
#include "sky/passes.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

// Elevation above the limit, degrees; a failed propagation counts as deep
// below it.
double margin_at(const Satellite& satellite, const Topocentre& site, const Visibility& visibility, UtcSeconds t) {
    auto look = look_of(satellite, site, t);
    return look ? visibility.margin_deg(*look) : -180.0;
}

double elevation_at(const Satellite& satellite, const Topocentre& site, UtcSeconds t) {
    auto look = look_of(satellite, site, t);
    return look ? look->elevation_deg : -90.0;
}

// The crossing between a below and an above (or above and below) point.
UtcSeconds crossing(const Satellite& satellite, const Topocentre& site, const Visibility& visibility, UtcSeconds a,
                    UtcSeconds b) {
    // Bisection moves whichever end shares a's state, so the interval always holds one side below
    // and one above, until it is 0.01 s wide.
    bool a_up = margin_at(satellite, site, visibility, a) >= 0;
    while (b - a > pass_crossing_tolerance_s) {
        UtcSeconds middle = 0.5 * (a + b);
        if ((margin_at(satellite, site, visibility, middle) >= 0) == a_up) a = middle;
        else b = middle;
    }
    return 0.5 * (a + b);
}

// Highest elevation in [a, b], elevation taken as having one maximum there.
UtcSeconds highest(const Satellite& satellite, const Topocentre& site, UtcSeconds a, UtcSeconds b) {
    // Each step shrinks [a, b] by 0.618 and reuses one interior point, so it needs one new
    // elevation per step. About 23 steps take a 480 s bracket down to 0.01 s.
    const double inverse_golden = (std::sqrt(5.0) - 1.0) / 2.0;
    UtcSeconds c = b - inverse_golden * (b - a), d = a + inverse_golden * (b - a);
    double fc = elevation_at(satellite, site, c), fd = elevation_at(satellite, site, d);
    while (b - a > pass_crossing_tolerance_s) {
        // The higher value at c puts the maximum left of d, so d becomes the right end and the old
        // c becomes the new d.
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - inverse_golden * (b - a);
            fc = elevation_at(satellite, site, c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + inverse_golden * (b - a);
            fd = elevation_at(satellite, site, d);
        }
    }
    return 0.5 * (a + b);
}

} // namespace

std::optional<Look> look_of(const Satellite& satellite, const Topocentre& site, UtcSeconds t) {
    auto ecef = satellite.ecef_km_at(t);
    if (!ecef) return std::nullopt;
    return site.look_at(*ecef);
}

bool rising(const Satellite& satellite, const Topocentre& site, UtcSeconds t) {
    // Compares the elevation now with the elevation 30 s later; a failed propagation reads as -90.
    return elevation_at(satellite, site, t + 30.0) > elevation_at(satellite, site, t);
}

std::vector<Pass> passes_of(const Satellite& satellite, const Topocentre& site, const Visibility& visibility,
                            UtcSeconds from, UtcSeconds to) {
    std::vector<Pass> passes;
    // An empty or reversed span, or a NaN bound, gives no passes.
    if (!(to > from)) return passes;
    std::vector<UtcSeconds> grid;
    for (UtcSeconds t = from; t < to; t += pass_bracket_step_s) grid.push_back(t);
    // The span's end is always sampled, even when the last step is short.
    grid.push_back(to);
    std::vector<double> margin(grid.size()), elevation(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        auto look = look_of(satellite, site, grid[i]);
        margin[i] = look ? visibility.margin_deg(*look) : -180.0;
        elevation[i] = look ? look->elevation_deg : -90.0;
    }

    std::size_t i = 0;
    while (i < grid.size()) {
        if (margin[i] < 0) {
            ++i;
            continue;
        }
        Pass pass;
        // The rise is bracketed by the last sample below and the first above; with the first
        // sample already up there is nothing to bracket.
        if (i > 0) pass.rise = crossing(satellite, site, visibility, grid[i - 1], grid[i]);
        std::size_t top = i;
        std::size_t j = i;
        while (j + 1 < grid.size() && margin[j + 1] >= 0) {
            ++j;
            if (elevation[j] > elevation[top]) top = j;
        }
        if (j + 1 < grid.size()) pass.set = crossing(satellite, site, visibility, grid[j], grid[j + 1]);
        UtcSeconds first = pass.rise.value_or(from), last = pass.set.value_or(to);
        // The search is held to the samples either side of the highest one, clipped to the rise
        // and set. E.g. with the top at 960 s and the rise at 800 s, it searches 800 to 1200 s.
        UtcSeconds a = std::max(first, top > 0 ? grid[top - 1] : from);
        UtcSeconds b = std::min(last, top + 1 < grid.size() ? grid[top + 1] : to);
        pass.culmination = highest(satellite, site, a, b);
        pass.max_elevation_deg = elevation_at(satellite, site, pass.culmination);
        // The search is bounded by the span: at its ends the highest point may be the end itself.
        for (UtcSeconds end : {first, last}) {
            double e = elevation_at(satellite, site, end);
            if (e > pass.max_elevation_deg) {
                pass.culmination = end;
                pass.max_elevation_deg = e;
            }
        }
        passes.push_back(pass);
        // Resumes at the sample after the run, which is below the limit or past the grid's end.
        i = j + 1;
    }
    return passes;
}

} // namespace sky
