/*
 * Carries one run of gnss-sky from the command line to its exit status. Picture names and the
 * number of rows are checked first; a failure there gives status 2, as a wrong command line does.
 * Then the SkyRun is filled in order: the times, the site given or read from a log, the horizon,
 * and the satellites chosen from the element sets. Then sky::work_out computes the run. Each
 * output is built whole in memory before anything is written. A file that fails to read or write
 * is reported through complain and gives 1.
 */
#include "gnss-sky/run.h"

#include "files/replace_file.h"
#include "gnss-sky/input_sets.h"
#include "gnss-sky/options.h"
#include "gnss-sky/report.h"
#include "gnss-sky/site_file.h"
#include "sky/drawing.h"
#include "sky/site_text.h"
#include "sky/utc_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace gnss_sky {
namespace {

// Sets whose epoch lies farther than this from the span have lost the
// accuracy the run shows (a GNSS set drifts by kilometres a day).
constexpr double stale_epoch_s = 30 * 86400.0;
// The most rows a run works out.
constexpr double most_rows = 200000;

// Errors are printed plainly; warn differs only in colouring its line.
void complain(const std::string& text) { std::fprintf(stderr, "gnss-sky: %s\n", text.c_str()); }

// The yellow escape codes are added only when standard error is a terminal, so a redirected log
// holds plain text.
void warn(const std::string& text) {
    bool colour = isatty(STDERR_FILENO);
    std::fprintf(stderr, "%sgnss-sky: %s%s\n", colour ? "\033[33m" : "", text.c_str(), colour ? "\033[0m" : "");
}

// The satellites of the systems asked for, one per satellite (of several
// sets the newest), by system and number.
std::vector<sky::Satellite> satellites_of(const std::vector<tle::ElementSet>& sets, const std::string& systems,
                                          int& unnamed, int& unusable) {
    // Keyed by system index and satellite number, so iterating the map yields the satellites by
    // system, then by number. A later set replaces the kept one only when its epoch is strictly
    // newer, so of sets with equal epochs the first read wins. Sets naming no GNSS satellite count
    // as unnamed. Sets of systems not asked for are skipped without a count.
    std::map<std::pair<int, int>, const tle::ElementSet*> newest;
    std::map<std::pair<int, int>, sky::SatelliteId> ids;
    for (const tle::ElementSet& set : sets) {
        auto id = sky::satellite_id_of_name(set.name);
        if (!id) {
            ++unnamed;
            continue;
        }
        if (systems.find(id->system) == std::string::npos) continue;
        std::pair<int, int> key{sky::system_index(id->system), id->number};
        auto it = newest.find(key);
        if (it == newest.end() || tle::epoch_julian_date(set) > tle::epoch_julian_date(*it->second)) {
            newest[key] = &set;
            ids[key] = *id;
        }
    }
    std::vector<sky::Satellite> out;
    // Usability is tested only on the newest set of each satellite, so an older set is not used in
    // place of a newest one that cannot start; that satellite just counts as unusable.
    for (const auto& [key, set] : newest) {
        sky::Satellite satellite(ids[key], *set);
        if (satellite.usable()) out.push_back(std::move(satellite));
        else ++unusable;
    }
    return out;
}

// The whole file as bytes, or nothing when it cannot be opened or the read fails; the caller
// reports errno.
std::optional<std::string> read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return whole.str();
}

// Writes a picture whole, or reports why it could not.
bool write_file(const std::string& path, const std::string& bytes) {
    // Either a failed open or a failed commit ends in the same message, with the error number the
    // file kept.
    files::ReplaceFile file;
    if (file.open(path)) {
        file.write(bytes);
        if (file.commit()) return true;
    }
    complain("cannot write " + path + ": " + std::strerror(file.error_number()));
    return false;
}

} // namespace

int run(int argc, char** argv) {
    Options options = read_options(argc, argv);
    // Picture names are checked before any file is read, so a wrong extension costs nothing and
    // gives status 2.
    for (const auto& picture : {options.plot_file, options.chart_file})
        if (picture && !sky::image_form_of(*picture)) {
            std::fprintf(stderr, "gnss-sky: %s: a picture is named .svg, .png or .pdf (see gnss-sky --help)\n",
                         picture->c_str());
            return 2;
        }
    double step_s = options.step_minutes * 60.0;
    // The row count is estimated as span over step. Default 24 hours at 5 minutes gives 288 rows.
    // 744 hours at 0.2 minutes gives 2678400 / 12 = 223200, above the limit, so that step is
    // refused.
    if (options.hours * 3600.0 / step_s > most_rows) {
        std::fprintf(stderr, "gnss-sky: --step %g: more than %g rows over %g hours (see gnss-sky --help)\n",
                     options.step_minutes, most_rows, options.hours);
        return 2;
    }

    sky::SkyRun run;
    // Without --at the run starts at the current time in whole seconds.
    run.from = options.at ? *options.at : static_cast<double>(std::time(nullptr));
    run.span_s = options.hours * 3600.0;
    run.step_s = step_s;
    run.visibility.mask_deg = options.mask_deg;

    if (options.site) {
        run.site = *options.site;
    } else {
        auto read = read_site_file(*options.site_file);
        if (auto* why = std::get_if<std::string>(&read)) {
            complain("--site " + *options.site_file + ": " + *why);
            return 1;
        }
        const SiteFromFile& found = std::get<SiteFromFile>(read);
        std::string problem = sky::site_problem(found.site);
        if (!problem.empty()) {
            complain("--site " + *options.site_file + ": " + problem);
            return 1;
        }
        run.site = found.site;
        // Tells where the site came from; for example 37 GGA fixes of cap.nmea give "the median of
        // 37 GGA fixes of cap.nmea".
        run.site_from = found.fixes == 1 ? "the one " + found.source + " fix of " + *options.site_file
                                         : "the median of " + std::to_string(found.fixes) + " " + found.source +
                                               " fixes of " + *options.site_file;
    }

    if (options.horizon_file) {
        auto text = read_text(*options.horizon_file);
        if (!text) {
            // errno is read straight after read_text fails, before any other call can change it.
            complain("cannot read the horizon " + *options.horizon_file + ": " + std::strerror(errno));
            return 1;
        }
        auto horizon = sky::read_horizon(*text);
        if (auto* bad = std::get_if<sky::HorizonError>(&horizon)) {
            complain(*options.horizon_file + " line " + std::to_string(bad->line) + ": " + bad->reason + ": \"" +
                     bad->text + "\"");
            return 1;
        }
        run.visibility.horizon = std::get<sky::Horizon>(horizon);
    }

    // The run's start dates almanacs whose records carry only a 10-bit week.
    InputSets input = read_input_sets(options.input, run.from);
    // An unreadable file and a readable file that holds no set get different messages; the form it
    // was read as is added when known.
    if (!input.error.empty()) {
        complain("cannot read " + options.input + (input.form.empty() ? "" : " (" + input.form + ")") + ": " +
                 input.error);
        return 1;
    }
    if (input.sets.empty()) {
        complain(options.input + " holds no element set" + (input.form.empty() ? "" : " (read as " + input.form + ")"));
        return 1;
    }
    int unnamed = 0, unusable = 0;
    run.satellites = satellites_of(input.sets, options.systems, unnamed, unusable);
    if (unnamed > 0) warn(std::to_string(unnamed) + " set(s) of " + options.input + " name no GNSS satellite: passed over");
    if (unusable > 0) warn(std::to_string(unusable) + " set(s) SGP4/SDP4 cannot start from: passed over");
    if (run.satellites.empty()) {
        complain(options.input + " holds no element set of the systems " + options.systems);
        return 1;
    }
    std::string stale;
    int stale_count = 0;
    for (const sky::Satellite& s : run.satellites) {
        // The distance is zero when the epoch falls inside the span, and otherwise the gap to the
        // nearer end. For a one-day span with an epoch 40 days after its start, that is 39 days,
        // over the limit. A stale set only draws a warning and stays in the run.
        double distance = std::max({0.0, run.from - s.epoch(), s.epoch() - (run.from + run.span_s)});
        if (distance > stale_epoch_s) {
            stale += (stale_count++ ? " " : "") + s.id().label();
        }
    }
    if (stale_count > 0)
        warn(std::to_string(stale_count) + " set(s) with an epoch more than 30 days from the span have lost their "
             "accuracy: " + stale);

    // Fills in what the outputs read: the rows, their DOP and the passes.
    sky::work_out(run);

    // Everything is worked out: now the outputs, each whole.
    std::optional<std::string> plot, chart;
    // image_form_of cannot fail here, as the names were checked at the start.
    if (options.plot_file) plot = sky::sky_plot(run, *sky::image_form_of(*options.plot_file));
    if (options.chart_file) chart = sky::sky_chart(run, *sky::image_form_of(*options.chart_file));
    std::string out = options.csv == CsvTable::none ? report_text(run) : csv_text(run, options.csv);
    // A picture that cannot be written ends the run before the report.
    if (plot && !write_file(*options.plot_file, *plot)) return 1;
    if (chart && !write_file(*options.chart_file, *chart)) return 1;
    // A short write or a failed flush both count as failure, so output lost on a full disk or a
    // closed pipe gives status 1.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        complain(std::string("cannot write the standard output: ") + std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace gnss_sky
