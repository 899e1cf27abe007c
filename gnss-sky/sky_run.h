// What one run of gnss-sky works out, once, for every output: the
// satellites, the rows of the span, each satellite's passes and its look
// at the start.
#pragma once

#include "sky/passes.h"
#include "sky/span.h"
#include "sky/visibility.h"

#include <string>
#include <vector>

namespace gnss_sky {

struct SkyRun {
    std::vector<sky::Satellite> satellites;  // by system (GREJCI), then number
    sky::Site site;
    std::string site_from;                   // "", or "NAV-PVT of FILE (120 fixes)"
    sky::Visibility visibility;
    sky::UtcSeconds from = 0;
    double span_s = 0, step_s = 0;
    std::vector<sky::Row> rows;
    std::vector<std::vector<sky::Pass>> passes;  // per satellite
};

void work_out(SkyRun& run);

// The satellites in view at the start, in the order of the satellites.
struct StartLook {
    std::size_t satellite = 0;
    sky::Look look;
    bool rising = false;
};
std::vector<StartLook> in_view_at_start(const SkyRun& run);

} // namespace gnss_sky
