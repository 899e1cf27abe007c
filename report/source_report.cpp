/*
 * Composes the reports of sources other than a YUMA almanac: RINEX navigation files, SP3 precise
 * orbits, u-blox logs and several sources read together. The *_read functions report what a reader
 * took in and set aside, with headings in light cyan and reasons in yellow. source_summary picks
 * rinex_summary, log_summary or combined_summary by the alternative held in SourceSets::summary.
 * The last two count written sets per system with count_sets over the items and their written
 * flags.
 */
#include "report/source_report.h"

#include "convert/ubx_candidates.h"
#include "gnss/system.h"
#include "orbit/broadcast_track.h"
#include "text/number_text.h"
#include "time/time_scales.h"

#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace report {
namespace {

// Problems of a log shown one by one up to this many, then counted.
constexpr std::size_t problems_shown = 20;

using text::format_text;

} // namespace

// An empty kinds_read is shown as "none". Yellow is switched on only when there are set-aside
// reasons, so otherwise the report ends in light cyan.
Report navigation_read(const convert::NavigationRead& read, const std::string& path) {
    Report r;
    r.colour(light_cyan).text(format_text("\r\nRINEX %.2f navigation file %s\r\n  ephemerides read: %s\r\n",
                                          read.version, path.c_str(),
                                          read.kinds_read.empty() ? "none" : read.kinds_read.c_str()));
    if (!read.kinds_passed.empty()) r.text(format_text("  passed over: %s\r\n", read.kinds_passed.c_str()));
    if (!read.set_aside.empty()) r.colour(yellow);
    for (const std::string& why : read.set_aside) r.text(format_text("  %s\r\n", why.c_str()));
    return r;
}

Report navigation_brief(const convert::NavigationRead& read, const std::string& path) {
    Report r;
    r.colour(light_cyan).text(format_text("\r\nRINEX %.2f navigation file %s: %zu ephemerides read\r\n",
                                          read.version, path.c_str(), read.ephemerides));
    // Unlike navigation_read, this switches to yellow even when there is nothing set aside, so
    // whatever follows is yellow.
    r.colour(yellow);
    for (const std::string& why : read.set_aside) r.text(format_text("  %s\r\n", why.c_str()));
    return r;
}

// Each left-out ephemeris sets its own colour: red with the bell for a value fault, yellow
// otherwise. RINEX lines start with a line break and the list ends with one, while UBX lines each
// end with one.
Report left_out(const std::vector<convert::LeftOutEphemeris>& left_out, LeftOutLines lines) {
    Report r;
    for (const convert::LeftOutEphemeris& e : left_out) {
        if (e.value_fault) r.bell();
        r.colour(e.value_fault ? red : yellow);
        if (lines == LeftOutLines::rinex)
            r.text(format_text("\r\n  %s: %s record of %c%02d left out: %s", e.place.text().c_str(), e.kind.c_str(),
                               e.system, e.prn, e.reason.c_str()));
        else
            r.text(format_text("  %s: %s ephemeris of %c%02d left out: %s\r\n", e.place.text().c_str(), e.kind.c_str(),
                               e.system, e.prn, e.reason.c_str()));
    }
    // An empty list adds nothing, not even the closing line break.
    if (lines == LeftOutLines::rinex && !left_out.empty()) r.text("\r\n");
    return r;
}

Report week_ignored(const char* source) {
    Report r;
    r.colour(yellow).text(format_text("\r\n%s dates its own records: the week given beside it is ignored.\r\n", source));
    return r;
}

// Satellites are counted as distinct (system, prn) pairs, so one listed at many epochs counts
// once.
Report precise_orbit_read(const sp3::PreciseOrbitFile& file, const std::string& path) {
    std::set<std::pair<char, int>> satellites;
    for (const gnss::PrecisePosition& p : file.positions) satellites.insert({p.system, p.prn});
    Report r;
    r.colour(light_cyan).text(format_text("\r\nSP3-%c precise orbit file %s: %zu satellites, %d epochs", file.version,
                                          path.c_str(), satellites.size(), file.epochs));
    // GPS seconds are rounded to the nearest whole second, halves away from zero (12.5 becomes
    // 13), and added to gps_epoch_instant.
    auto date = [](double gps_seconds) {
        return time_scale::date_time_text(time_scale::gps_epoch_instant + std::llround(gps_seconds));
    };
    // The range is shown only when a first position time is present, and last_position_gps_seconds
    // is then read as well.
    if (file.first_position_gps_seconds)
        r.text(format_text(" from %s to %s GPS", date(*file.first_position_gps_seconds).c_str(),
                           date(*file.last_position_gps_seconds).c_str()));
    // The report switches to yellow and stays in it even when neither note below is shown.
    r.text("\r\n").colour(yellow);
    if (file.positions_without_value > 0)
        r.text(format_text("  %d position(s) without a value passed over\r\n", file.positions_without_value));
    if (!file.header_disagrees.empty()) r.text(format_text("  %s\r\n", file.header_disagrees.c_str()));
    return r;
}

Report log_read(const ubx::NavigationCollector& collector, const std::string& path) {
    std::string messages;
    // Message counts are joined as "name count" with commas between, for example "A 12, B 3"; with
    // no messages the line shows "none".
    for (const auto& [name, count] : collector.messages())
        messages += (messages.empty() ? "" : ", ") + name + " " + std::to_string(count);
    Report r;
    r.colour(light_cyan).text(format_text("\r\nu-blox log %s\r\n  UBX messages: %s\r\n", path.c_str(),
                                          messages.empty() ? "none" : messages.c_str()));
    const auto& problems = collector.problems();
    if (problems.empty()) return r;
    r.colour(yellow);
    // At most problems_shown (20) stored problems are listed. problem_count may exceed the stored
    // list, and everything over 20 is counted: 35 problems give "... and 15 more such problems".
    for (std::size_t i = 0; i < problems.size() && i < problems_shown; ++i)
        r.text(format_text("  %s\r\n", problems[i].c_str()));
    if (collector.problem_count() > problems_shown)
        r.text(format_text("  ... and %zu more such problems\r\n", collector.problem_count() - problems_shown));
    return r;
}

Report log_week(std::int64_t week, const char* week_from, const std::optional<std::string>& disagreement) {
    Report r;
    r.colour(light_cyan).text(format_text("  GPS week %lld, from %s\r\n", static_cast<long long>(week), week_from));
    // The disagreement is shown in yellow and the colour goes back to light cyan, so the lines
    // after it keep the heading colour.
    if (disagreement) r.colour(yellow).text(format_text("  %s\r\n", disagreement->c_str())).colour(light_cyan);
    return r;
}

Report log_sets_read(const convert::LogSets& log) {
    Report r;
    // The week range is shown only when the log spans more than one GPS week.
    if (log.oldest_gps_week != log.newest_gps_week)
        r.text(format_text("  broadcast ephemerides of GPS weeks %d to %d, each dated by its own week\r\n",
                           log.oldest_gps_week, log.newest_gps_week));
    r.colour(yellow);
    for (const std::string& why : log.set_aside) r.text(format_text("  %s\r\n", why.c_str()));
    // The left-out lines, in the UBX layout, come after the set-aside reasons.
    return r.append(left_out(log.left_out, LeftOutLines::ubx));
}

Report records_read(const std::string& title, const std::string& path, std::size_t records) {
    Report r;
    r.colour(light_cyan).text(format_text("\r\n%s %s: %zu record(s) read\r\n", title.c_str(), path.c_str(), records));
    return r;
}

Report combined_read(const convert::SourceSets& sets) {
    Report r;
    // summary must hold a CombinedSummary; otherwise std::get throws std::bad_variant_access.
    const auto& combined = std::get<convert::CombinedSummary>(sets.summary);
    if (!combined.apart.empty())
        r.colour(yellow).text(format_text("\r\nThe sources lie more than three days apart: %s\r\n",
                                          combined.apart.c_str()));
    if (sets.almanac_week)
        r.colour(light_cyan).text(format_text("  the almanacs' weeks are taken near GPS week %lld, that of %s\r\n",
                                              static_cast<long long>(*sets.almanac_week),
                                              sets.almanac_week_from.c_str()));
    return r;
}

Report rinex_summary(const convert::RinexSummary& summary) {
    Report r;
    // A system with nothing written gets a short line with its satellite count and skips the fit
    // figures.
    for (const convert::SystemFits& fits : summary.systems) {
        r.colour(white);
        std::string label = gnss::system_label(fits.system);
        if (fits.written == 0) {
            r.text(format_text("\r\n%s: no set of %d satellite(s)", label.c_str(), fits.satellites));
            continue;
        }
        r.text(format_text("\r\n%s: %zu of %d satellites fitted, rms against the %s median %.3f km, "
                           "worst %.3f km (%s)",
                           label.c_str(), fits.written, fits.satellites, summary.fitted_to.c_str(),
                           fits.median_rms_km, fits.worst_rms_km, fits.worst_name.c_str()));
    }
    // The SBAS line appears whenever the count is present, including a count of zero.
    if (summary.sbas_records)
        r.colour(white).text(format_text("\r\nSBAS: %d record(s), not converted", *summary.sbas_records));
    r.colour(yellow);
    for (const convert::LeftOutSet& s : summary.left_out)
        r.text(format_text("\r\n%s left out: %s", s.name.c_str(), s.why.c_str()));
    // Each satellite's stretches are left out as a group, and the line gives its worst rms against
    // the fixed threshold orbit::integrated_fit_worst_rms_m.
    for (const auto& s : summary.integrated_left_out)
        r.text(format_text("\r\n%s: %zu stretch(es) beyond its ephemerides left out: the integrated orbit "
                           "fitted to them lies %.0f m rms off, more than %.0f m",
                           s.name.c_str(), s.stretches, s.worst_rms_m, orbit::integrated_fit_worst_rms_m));
    return r.text("\r\n");
}

Report log_summary(const convert::LogSummary& summary, const std::vector<convert::SourceItem>& items,
                   const std::vector<bool>& written, bool fit) {
    std::map<char, convert::SystemTally> tallies = convert::count_sets(items, written);
    Report r;
    r.colour(white);
    // Systems are visited in the fixed order G, R, J, E, C. A system is shown if it has counted
    // sets or appears in ephemeris_systems. For a system known only from ephemerides,
    // tallies[system] inserts a zero tally.
    for (char system : std::string_view("GRJEC")) {
        bool heard = tallies.count(system) || summary.ephemeris_systems.find(system) != std::string::npos;
        if (!heard) continue;
        const convert::SystemTally& c = tallies[system];
        // GPS almanac sets are converted as YUMA records are; the other
        // systems' are always fitted to the almanac's orbit.
        const char* how = system != 'G' ? " (fitted)" : fit ? " (fitted where the fit is better)" : " (plain)";
        // The how suffix is added only when the system has almanac sets.
        r.text(format_text("\r\n%s: %d set(s) fitted to broadcast ephemerides, %d from the almanac%s",
                           gnss::system_name(system).c_str(), c.ephemeris, c.almanac, c.almanac > 0 ? how : ""));
    }
    r.colour(yellow);
    for (const convert::LogLeftOut& s : summary.left_out) {
        // The almanac counts as written only when the entry names an almanac item and counts()
        // accepts that item with its written flag.
        bool almanac_written = s.almanac_item && convert::counts(items[*s.almanac_item], written[*s.almanac_item]);
        // The "no almanac" note appears only for names starting with "GPS" or "GLO" whose almanac
        // was not heard.
        const char* almanac = almanac_written ? " (its almanac set is written)"
                              : !s.almanac_heard && (s.set.name.starts_with("GPS") || s.set.name.starts_with("GLO"))
                                  ? ", and the log holds no almanac of it"
                                  : "";
        r.text(format_text("\r\n%s: no set from its ephemerides: %s%s", s.set.name.c_str(), s.set.why.c_str(),
                           almanac));
    }
    // mixed_issues is keyed by (system letter, prn), shown as the system's name and a two-digit
    // PRN.
    for (const auto& [satellite, what] : summary.mixed_issues)
        r.text(format_text("\r\n%s %02d: %s: no ephemeris from them", gnss::system_name(satellite.first).c_str(),
                           satellite.second, what.c_str()));
    return r.text("\r\n");
}

Report combined_summary(const convert::CombinedSummary& summary, const std::vector<convert::SourceItem>& items,
                        const std::vector<bool>& written) {
    // Lists the paths of the sources that contributed, by index into summary.paths. Counts are
    // shown only when more than one source contributed: {0: 4, 2: 1} gives "<path 0> 4, <path 2>
    // 1", while {0: 4} gives just "<path 0>".
    auto sources_of = [&summary](const std::map<std::size_t, int>& counts) {
        std::string text;
        for (const auto& [source, count] : counts)
            text += (text.empty() ? "" : ", ") + summary.paths[source] +
                    (counts.size() > 1 ? " " + std::to_string(count) : "");
        return text;
    };
    std::map<char, convert::SystemTally> tallies = convert::count_sets(items, written);
    Report r;
    r.colour(white);
    // Systems follow gnss::systems order up to systems_with_sets, and those with no tally are
    // skipped.
    for (std::size_t order = 0; order < gnss::systems_with_sets; ++order) {
        char system = gnss::systems[order].letter;
        auto t = tallies.find(system);
        if (t == tallies.end()) continue;
        const convert::SystemTally& c = t->second;
        // What the system's sets were fitted to: broadcast ephemerides, an
        // SP3 file's precise orbits, or both.
        bool precise = false, broadcast = false;
        // Each source is classed by summary.precise. With no ephemeris sources both flags stay
        // false, and the wording falls to "broadcast ephemerides".
        for (const auto& [source, count] : c.ephemeris_by_source)
            (summary.precise[source] ? precise : broadcast) = true;
        std::string text = gnss::system_label(system) + ": " + std::to_string(c.ephemeris) + " set(s) fitted to " +
                           (precise && broadcast ? "ephemerides" : precise ? "precise orbits" : "broadcast ephemerides");
        // The source lists are added only for nonzero counts.
        if (c.ephemeris > 0) text += " (" + sources_of(c.ephemeris_by_source) + ")";
        text += ", " + std::to_string(c.almanac) + " from the almanac";
        if (c.almanac > 0) text += " (" + sources_of(c.almanac_by_source) + ")";
        r.text("\r\n" + text);
    }
    r.colour(yellow);
    for (const convert::CombinedLeftOut& o : summary.left_out)
        r.text(format_text("\r\n%s (%s): no set from its ephemerides: %s%s", o.set.name.c_str(),
                           summary.paths[o.source].c_str(), o.set.why.c_str(),
                           o.almanac_instead ? " (its almanac set is written)" : ""));
    return r.text("\r\n");
}

Report source_summary(const convert::SourceSets& sets, const std::vector<bool>& written, bool fit) {
    // Each alternative is tried in turn; a summary holding none of the three gives an empty
    // report.
    if (const auto* rinex = std::get_if<convert::RinexSummary>(&sets.summary)) return rinex_summary(*rinex);
    if (const auto* log = std::get_if<convert::LogSummary>(&sets.summary))
        return log_summary(*log, sets.items, written, fit);
    if (const auto* with = std::get_if<convert::CombinedSummary>(&sets.summary))
        return combined_summary(*with, sets.items, written);
    return {};
}

} // namespace report
