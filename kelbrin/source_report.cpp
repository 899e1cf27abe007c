#include "kelbrin/source_report.h"

#include "console/console.h"
#include "convert/ubx_candidates.h"
#include "gnss/system.h"
#include "orbit/broadcast_track.h"

#include <string_view>

namespace kelbrin {
namespace {

// Problems of a log shown one by one up to this many, then counted.
constexpr std::size_t problems_shown = 20;

} // namespace

void show_navigation_read(const convert::NavigationRead& read, const std::string& path) {
    console::set_text_colour(console::light_cyan);
    console::console_printf("\r\nRINEX %.2f navigation file %s\r\n  ephemerides read: %s\r\n", read.version,
                            path.c_str(), read.kinds_read.empty() ? "none" : read.kinds_read.c_str());
    if (!read.kinds_passed.empty()) console::console_printf("  passed over: %s\r\n", read.kinds_passed.c_str());
    if (!read.set_aside.empty()) console::set_text_colour(console::yellow);
    for (const std::string& why : read.set_aside) console::console_printf("  %s\r\n", why.c_str());
}

void show_navigation_brief(const convert::NavigationRead& read, const std::string& path) {
    console::set_text_colour(console::light_cyan);
    console::console_printf("\r\nRINEX %.2f navigation file %s: %zu ephemerides read\r\n", read.version, path.c_str(),
                            read.ephemerides);
    console::set_text_colour(console::yellow);
    for (const std::string& why : read.set_aside) console::console_printf("  %s\r\n", why.c_str());
}

bool show_left_out(const std::vector<convert::LeftOutEphemeris>& left_out, LeftOutLines lines) {
    bool any_value_fault = false;
    for (const convert::LeftOutEphemeris& e : left_out) {
        if (e.value_fault) console::bell();
        console::set_text_colour(e.value_fault ? console::red : console::yellow);
        if (lines == LeftOutLines::rinex)
            console::console_printf("\r\n  %s: %s record of %c%02d left out: %s", e.place.text().c_str(), e.kind.c_str(),
                                    e.system, e.prn, e.reason.c_str());
        else
            console::console_printf("  %s: %s ephemeris of %c%02d left out: %s\r\n", e.place.text().c_str(), e.kind.c_str(),
                                    e.system, e.prn, e.reason.c_str());
        any_value_fault |= e.value_fault;
    }
    if (lines == LeftOutLines::rinex && !left_out.empty()) console::console_write("\r\n");
    return any_value_fault;
}

void show_log(const ubx::NavigationCollector& collector, const std::string& path) {
    std::string messages;
    for (const auto& [name, count] : collector.messages())
        messages += (messages.empty() ? "" : ", ") + name + " " + std::to_string(count);
    console::set_text_colour(console::light_cyan);
    console::console_printf("\r\nu-blox log %s\r\n  UBX messages: %s\r\n", path.c_str(),
                            messages.empty() ? "none" : messages.c_str());
    const auto& problems = collector.problems();
    if (problems.empty()) return;
    console::set_text_colour(console::yellow);
    for (std::size_t i = 0; i < problems.size() && i < problems_shown; ++i)
        console::console_printf("  %s\r\n", problems[i].c_str());
    if (collector.problem_count() > problems_shown)
        console::console_printf("  ... and %zu more such problems\r\n", collector.problem_count() - problems_shown);
}

void show_rinex_summary(const convert::RinexSummary& summary) {
    for (const convert::SystemFits& fits : summary.systems) {
        console::set_text_colour(console::white);
        std::string label = gnss::system_label(fits.system);
        if (fits.written == 0) {
            console::console_printf("\r\n%s: no set of %d satellite(s)", label.c_str(), fits.satellites);
            continue;
        }
        console::console_printf("\r\n%s: %zu of %d satellites fitted, rms against the %s median %.3f km, "
                                "worst %.3f km (%s)",
                                label.c_str(), fits.written, fits.satellites, summary.fitted_to.c_str(),
                                fits.median_rms_km, fits.worst_rms_km,
                                fits.worst_name.c_str());
    }
    if (summary.sbas_records) {
        console::set_text_colour(console::white);
        console::console_printf("\r\nSBAS: %d record(s), not converted", *summary.sbas_records);
    }
    console::set_text_colour(console::yellow);
    for (const convert::LeftOutSet& s : summary.left_out)
        console::console_printf("\r\n%s left out: %s", s.name.c_str(), s.why.c_str());
    for (const auto& s : summary.integrated_left_out)
        console::console_printf("\r\n%s: %zu stretch(es) beyond its ephemerides left out: the integrated orbit "
                                "fitted to them lies %.0f m rms off, more than %.0f m",
                                s.name.c_str(), s.stretches, s.worst_rms_m, orbit::integrated_fit_worst_rms_m);
    console::console_write("\r\n");
}

void show_log_summary(const convert::LogSummary& summary, const std::vector<convert::SourceItem>& items,
                      const std::vector<bool>& written, bool fit) {
    std::map<char, convert::SystemTally> tallies = convert::count_sets(items, written);
    console::set_text_colour(console::white);
    for (char system : std::string_view("GRJEC")) {
        bool heard = tallies.count(system) || summary.ephemeris_systems.find(system) != std::string::npos;
        if (!heard) continue;
        const convert::SystemTally& c = tallies[system];
        // GPS almanac sets are converted as YUMA records are; the other
        // systems' are always fitted to the almanac's orbit.
        const char* how = system != 'G' ? " (fitted)" : fit ? " (fitted where the fit is better)" : " (plain)";
        console::console_printf("\r\n%s: %d set(s) fitted to broadcast ephemerides, %d from the almanac%s",
                                gnss::system_name(system).c_str(), c.ephemeris, c.almanac,
                                c.almanac > 0 ? how : "");
    }
    console::set_text_colour(console::yellow);
    for (const convert::LogLeftOut& s : summary.left_out) {
        bool almanac_written = s.almanac_item && convert::counts(items[*s.almanac_item], written[*s.almanac_item]);
        const char* almanac = almanac_written ? " (its almanac set is written)"
                              : !s.almanac_heard && (s.set.name.starts_with("GPS") || s.set.name.starts_with("GLO"))
                                  ? ", and the log holds no almanac of it"
                                  : "";
        console::console_printf("\r\n%s: no set from its ephemerides: %s%s", s.set.name.c_str(), s.set.why.c_str(),
                                almanac);
    }
    for (const auto& [satellite, what] : summary.mixed_issues)
        console::console_printf("\r\n%s %02d: %s: no ephemeris from them",
                                gnss::system_name(satellite.first).c_str(), satellite.second, what.c_str());
    console::console_write("\r\n");
}

void show_combined_summary(const convert::CombinedSummary& summary, const std::vector<convert::SourceItem>& items,
                           const std::vector<bool>& written) {
    auto sources_of = [&summary](const std::map<std::size_t, int>& counts) {
        std::string text;
        for (const auto& [source, count] : counts)
            text += (text.empty() ? "" : ", ") + summary.paths[source] +
                    (counts.size() > 1 ? " " + std::to_string(count) : "");
        return text;
    };
    std::map<char, convert::SystemTally> tallies = convert::count_sets(items, written);
    console::set_text_colour(console::white);
    for (std::size_t order = 0; order < gnss::systems_with_sets; ++order) {
        char system = gnss::systems[order].letter;
        auto t = tallies.find(system);
        if (t == tallies.end()) continue;
        const convert::SystemTally& c = t->second;
        // What the system's sets were fitted to: broadcast ephemerides, an
        // SP3 file's precise orbits, or both.
        bool precise = false, broadcast = false;
        for (const auto& [source, count] : c.ephemeris_by_source)
            (summary.precise[source] ? precise : broadcast) = true;
        std::string text = gnss::system_label(system) + ": " + std::to_string(c.ephemeris) + " set(s) fitted to " +
                           (precise && broadcast ? "ephemerides" : precise ? "precise orbits" : "broadcast ephemerides");
        if (c.ephemeris > 0) text += " (" + sources_of(c.ephemeris_by_source) + ")";
        text += ", " + std::to_string(c.almanac) + " from the almanac";
        if (c.almanac > 0) text += " (" + sources_of(c.almanac_by_source) + ")";
        console::console_printf("\r\n%s", text.c_str());
    }
    console::set_text_colour(console::yellow);
    for (const convert::CombinedLeftOut& o : summary.left_out)
        console::console_printf("\r\n%s (%s): no set from its ephemerides: %s%s", o.set.name.c_str(),
                                summary.paths[o.source].c_str(), o.set.why.c_str(),
                                o.almanac_instead ? " (its almanac set is written)" : "");
    console::console_write("\r\n");
}

} // namespace kelbrin
