/*
 * Works out a run's sky once: work_out fills the rows over the span and each satellite's passes.
 * in_view_at_start reads only the first row, so it gives nothing until work_out has run.
 */
#include "gnss-sky/sky_run.h"

namespace gnss_sky {

void work_out(SkyRun& run) {
    sky::Topocentre site(run.site);
    run.rows = sky::sky_rows(run.satellites, site, run.visibility, run.from, run.span_s, run.step_s);
    // Cleared first so that passes keeps one entry per satellite, index for index, when work_out
    // runs again on the same run.
    run.passes.clear();
    for (const sky::Satellite& satellite : run.satellites)
        run.passes.push_back(sky::passes_of(satellite, site, run.visibility, run.from, run.from + run.span_s));
}

std::vector<StartLook> in_view_at_start(const SkyRun& run) {
    std::vector<StartLook> out;
    if (run.rows.empty()) return out;
    sky::Topocentre site(run.site);
    for (const sky::Seen& seen : run.rows.front().in_view)
        out.push_back({seen.satellite, seen.look, sky::rising(run.satellites[seen.satellite], site, run.from)});
    return out;
}

} // namespace gnss_sky
