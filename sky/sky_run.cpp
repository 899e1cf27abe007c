/*
 * Fills a run's rows and per-satellite passes. Separately, it lists the satellites in view in the
 * first row, each with whether it is rising.
 */
#include "sky/sky_run.h"

namespace sky {

void work_out(SkyRun& run) {
    Topocentre site(run.site);
    run.rows = sky_rows(run.satellites, site, run.visibility, run.from, run.span_s, run.step_s);
    run.passes.clear();
    for (const Satellite& satellite : run.satellites)
        run.passes.push_back(passes_of(satellite, site, run.visibility, run.from, run.from + run.span_s));
}

std::vector<StartLook> in_view_at_start(const SkyRun& run) {
    std::vector<StartLook> out;
    if (run.rows.empty()) return out;
    Topocentre site(run.site);
    // Reads the first row, which is at run.from, so work_out must have filled the rows first.
    for (const Seen& seen : run.rows.front().in_view)
        out.push_back({seen.satellite, seen.look, rising(run.satellites[seen.satellite], site, run.from)});
    return out;
}

} // namespace sky
