/*
 * Draws the sky plot as SVG for a snapshot at a given time, and keeps the last drawing. sky_svg
 * fills a sky::SkyRun with the site, a window starting at at_unix and lasting sky_span_s in
 * 300-second steps, and the usable satellites sorted by system and number. It then has the sky
 * library work the run out and draw it. SkyPlots::plot draws again only when the minute or the
 * snapshot's generation changes, holding its mutex while it checks and replaces the drawing.
 */
#include "station/sky_svg.h"

#include "sky/drawing.h"
#include "sky/satellite.h"
#include "sky/sky_run.h"

#include <algorithm>
#include <utility>

namespace station {
namespace {

const char* no_site_svg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"120\" viewBox=\"0 0 600 120\">\n"
    "<rect width=\"600\" height=\"120\" fill=\"white\"/>\n"
    "<text x=\"300\" y=\"65\" font-family=\"sans-serif\" font-size=\"18\" text-anchor=\"middle\">"
    "No site is set: start the station with --site LAT,LON,HEIGHT for the sky plot.</text>\n"
    "</svg>\n";

} // namespace

std::string sky_svg(const Snapshot& snapshot, std::int64_t at_unix) {
    // Without a site the fixed notice image is returned and nothing is computed.
    if (!snapshot.site) return no_site_svg;
    sky::SkyRun run;
    run.site = *snapshot.site;
    run.from = static_cast<double>(at_unix);
    run.span_s = sky_span_s;
    run.step_s = 300;
    // The snapshot holds one set per satellite already, in the systems'
    // order; a set whose name names no GNSS satellite, or that SGP4/SDP4
    // cannot start from, is left out of the picture.
    for (const PublishedSet& p : snapshot.sets) {
        auto id = sky::satellite_id_of_name(p.set.name);
        if (!id) continue;
        sky::Satellite satellite(*id, p.set);
        if (satellite.usable()) run.satellites.push_back(std::move(satellite));
    }
    // Satellites are ordered by their system's index and then by number; stable_sort keeps the
    // snapshot's order for any equal pair.
    std::stable_sort(run.satellites.begin(), run.satellites.end(), [](const auto& a, const auto& b) {
        return std::pair(sky::system_index(a.id().system), a.id().number) <
               std::pair(sky::system_index(b.id().system), b.id().number);
    });
    sky::work_out(run);
    return sky::sky_plot(run, sky::ImageForm::svg);
}

std::shared_ptr<const std::string> SkyPlots::plot(const Snapshot& snapshot, std::int64_t now_unix) {
    // Division here rounds toward minus infinity: -1 gives minute -1, where plain -1/60 would give
    // 0.
    std::int64_t minute = now_unix >= 0 ? now_unix / 60 : (now_unix - 59) / 60;
    std::lock_guard lock(mutex_);
    // At most one drawing is made per minute and generation. With now 125 the minute is 2, so the
    // plot starts at 120.
    if (!svg_ || minute != minute_ || snapshot.generation != generation_) {
        svg_ = std::make_shared<const std::string>(sky_svg(snapshot, minute * 60));
        minute_ = minute;
        generation_ = snapshot.generation;
    }
    // Callers share the pointer, so a caller keeps its plot intact while another thread replaces
    // svg_.
    return svg_;
}

} // namespace station
