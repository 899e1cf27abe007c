// What one run of gnss-sky works out, once, for every output: the
// satellites, the rows of the span, each satellite's passes and its look
// at the start.
#pragma once

#include "sky/passes.h"
#include "sky/span.h"
#include "sky/visibility.h"

#include <string>
#include <vector>

namespace sky {

struct SkyRun {
    std::vector<Satellite> satellites;  // by system (system_index), then number
    Site site;
    std::string site_from;                   // "", or "NAV-PVT of FILE (120 fixes)"
    Visibility visibility;
    UtcSeconds from = 0;
    double span_s = 0, step_s = 0;
    std::vector<Row> rows;
    std::vector<std::vector<Pass>> passes;  // per satellite
};

void work_out(SkyRun& run);

// The satellites in view at the start, in the order of the satellites.
struct StartLook {
    std::size_t satellite = 0;
    Look look;
    bool rising = false;
};
std::vector<StartLook> in_view_at_start(const SkyRun& run);

} // namespace sky
