// The sky of a site over a span at a fixed step: at each row every
// satellite above the limit with its look, the count per system and the
// DOP of those in view.
#pragma once

#include "sky/dop.h"
#include "sky/look.h"
#include "sky/satellite.h"
#include "sky/visibility.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace sky {

struct Seen {
    std::size_t satellite = 0;  // index into the satellites given
    Look look;
};

struct Row {
    UtcSeconds time = 0;
    std::vector<Seen> in_view;        // in the satellites' order
    std::array<int, system_count> per_system{};  // counts in the order of the systems
    std::optional<Dop> dop;
};

// Rows at from, from + step, ... up to from + span (inclusive when it falls
// on a whole step).
std::vector<Row> sky_rows(const std::vector<Satellite>& satellites, const Topocentre& site,
                          const Visibility& visibility, UtcSeconds from, double span_s, double step_s);

// Every satellite's look at each row's time, visible or not (the tracks of
// a sky plot); nothing where the model fails.
std::vector<std::vector<std::optional<Look>>> tracks(const std::vector<Satellite>& satellites, const Topocentre& site,
                                                     UtcSeconds from, double span_s, double step_s);

// The row times of a span.
std::vector<UtcSeconds> row_times(UtcSeconds from, double span_s, double step_s);

} // namespace sky
