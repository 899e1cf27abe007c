// The converter's run for a u-blox log: a set fitted to the broadcast orbit
// for every satellite whose ephemeris the log completes, an almanac set
// for every satellite heard only in the almanac: GPS ones fitted with --fit,
// GLONASS, Galileo, BeiDou and QZSS ones fitted to the almanac's orbit.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/log_choice.h"
#include "convert/ubx_candidates.h"
#include "convert/almanac_values.h"
#include "kelbrin/banner.h"
#include "convert/record_values.h"
#include "convert/set_source.h"
#include "orbit/broadcast_ephemeris.h"
#include "text/compressed_text.h"
#include "rinex/ephemeris_check.h"
#include "ubx/frame.h"
#include "ubx/navigation_collector.h"
#include "text/dos_text.h"
#include "yuma/scanner.h"
#include "text/number_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <map>
#include <set>
#include <span>

namespace kelbrin {
namespace {

// Problems of the log shown one by one up to this many, then counted.
constexpr std::size_t problems_shown = 20;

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
    if (problems.size() > problems_shown)
        console::console_printf("  ... and %zu more such problems\r\n", problems.size() - problems_shown);
}

// The ephemerides the checks left out, one line each; true when one was
// left out for its own values.
bool show_left_out(const std::vector<rinex::LeftOutEphemeris>& left_out) {
    bool any_value_fault = false;
    for (const rinex::LeftOutEphemeris& e : left_out) {
        if (e.value_fault) console::bell();
        console::set_text_colour(e.value_fault ? console::red : console::yellow);
        console::console_printf("  %s ephemeris of %c%02d left out: %s\r\n", e.kind.c_str(), e.system, e.prn,
                                e.reason.c_str());
        any_value_fault |= e.value_fault;
    }
    return any_value_fault;
}

// Where almanac_instead numbers a system's satellites.
int almanac_instead_offset(char system) {
    switch (system) {
    case 'R': return 100;
    case 'E': return 200;
    case 'C': return 300;
    case 'J': return 400;
    }
    return 0;
}

// The sets of one system, by where they came from.
struct SystemCount {
    int ephemeris = 0;
    int almanac = 0;
};

} // namespace

// A GPS almanac page's record converted as a YUMA record is.
bool Converter::write_gps_almanac_set(const yuma::AlmanacRecord& record) {
    convert::RecordValues values;
    std::string name = text::format_text("PRN %d", record.prn);
    if (auto bad = convert::almanac_record_values(record, values)) {
        refuse(text::format_text("\r\nBAD < %s > value in the almanac page of %s ...", convert::record_keywords[*bad],
                                 name.c_str()));
        return false;
    }
    if (element_lines_of(values, name) != ValuesOutcome::converted) return false;
    output_.write(element_lines_);
    ++sets_written_;
    return true;
}

void Converter::run_ubx() {
    std::string path = text::find_file_any_case(almanac_name_);
    ubx::NavigationCollector collector;
    if (!convert::collect_log(almanac_, collector)) end_for_read_error(path, almanac_.error_text());
    show_log(collector, path);
    if (collector.messages_taken() == 0) {
        console::bell();
        console::set_text_colour(console::red);
        console::console_printf("\r\n      No UBX message in < %s >: nothing to convert (a log of NMEA sentences only?)",
                                path.c_str());
        end_after_key_wait();
    }

    auto [week, week_from] = convert::log_week(collector, options_.full_week, clock_year_);
    if (!week) {
        console::bell();
        console::set_text_colour(console::red);
        console::console_printf("\r\n      < %s > gives no GPS week (no NAV-TIMEGPS, NAV-PVT nor GPS subframe 1): "
                                "give the full week after the log's name",
                                path.c_str());
        end_after_key_wait();
    }
    options_.full_week = week;  // the era of the almanac records too
    console::set_text_colour(console::light_cyan);
    console::console_printf("  GPS week %lld, from %s\r\n", static_cast<long long>(*week), week_from);

    if (!satellite_table_) read_satellite_table("only KELBRIN.XRF names satellites");
    time_scale::Instant week_start = time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(*week) * time_scale::seconds_per_week;
    int gps_minus_utc = time_scale::gps_minus_utc_at(leap_seconds_, week_start);
    rinex::NavigationFile broadcast = convert::broadcast_ephemerides(collector, static_cast<int>(*week), gps_minus_utc);
    auto [oldest_gps_week, newest_gps_week] = convert::gps_ephemeris_weeks(broadcast, static_cast<int>(*week));
    if (oldest_gps_week != newest_gps_week)
        console::console_printf("  broadcast ephemerides of GPS weeks %d to %d, each dated by its own week\r\n",
                                oldest_gps_week, newest_gps_week);
    // The checks every broadcast ephemeris passes before use, as a RINEX
    // file's do.
    rinex::CheckedEphemerides checked = rinex::check_ephemerides(broadcast.ephemerides);
    if (show_left_out(checked.left_out)) refused_any_ = true;
    broadcast.ephemerides = std::move(checked.kept);
    std::vector<convert::SatelliteSet> sets = convert::rinex_element_sets(broadcast, leap_seconds_, broadcast_identity(), unknown_satellite_reason());
    std::vector<yuma::AlmanacRecord> almanac = collector.gps_almanac(static_cast<int>(*week));

    if (!output_.create(options_.output_name)) end_for_output(errno);
    open_omm_file();
    std::map<char, SystemCount> counts;
    auto write_ephemeris_set = [&](const convert::SatelliteSet& s) {
        write_broadcast_set(s);
        ++counts[s.system].ephemeris;
    };
    // Each satellite's set from the source that set_source chooses.
    std::vector<convert::SatelliteSet> glonass_almanac_sets = convert::rinex_element_sets(
        convert::glonass_almanac_ephemerides(collector, static_cast<int>(*week), gps_minus_utc), leap_seconds_,
        broadcast_identity(), unknown_satellite_reason());
    std::vector<convert::SatelliteSet> keplerian_almanac_sets = convert::rinex_element_sets(
        convert::keplerian_almanac_ephemerides(collector, static_cast<int>(*week), sets), leap_seconds_,
        broadcast_identity(), unknown_satellite_reason());
    console::set_text_colour(console::magenta);
    std::vector<const convert::SatelliteSet*> left_out;
    // Satellites whose ephemerides gave no set but the almanac did: GPS
    // PRNs, GLONASS slots plus 100, Galileo PRNs plus 200, BeiDou plus 300,
    // QZSS (from 193) plus 400.
    std::set<int> almanac_instead;
    for (const convert::LogChoice& c :
         convert::choose_log_sets(sets, almanac, glonass_almanac_sets, keplerian_almanac_sets)) {
        switch (c.source) {
        case convert::SetSource::ephemeris:
            if (c.ephemeris->written()) write_ephemeris_set(*c.ephemeris);
            else write_broadcast_set(*c.ephemeris);
            break;
        case convert::SetSource::almanac:
            if (c.almanac_set) {
                write_ephemeris_set(*c.almanac_set);
                --counts[c.system].ephemeris;
                ++counts[c.system].almanac;
            } else if (!write_gps_almanac_set(*c.gps_almanac)) {
                break;
            } else {
                ++counts['G'].almanac;
            }
            if (c.ephemerides_heard) almanac_instead.insert(c.prn + almanac_instead_offset(c.system));
            break;
        case convert::SetSource::none:
            if (c.almanac_set) left_out.push_back(c.almanac_set);
            break;
        }
        if (c.ephemeris_left_out()) left_out.push_back(c.ephemeris);
    }

    console::set_text_colour(console::white);
    for (char system : std::string_view("GRJEC")) {
        bool heard = counts.count(system) || std::any_of(sets.begin(), sets.end(), [system](const convert::SatelliteSet& s) {
                         return s.system == system;
                     });
        if (!heard) continue;
        const SystemCount& c = counts[system];
        // GPS almanac sets are converted as YUMA records are; the other
        // systems' are always fitted to the almanac's orbit.
        const char* how = system != 'G' ? " (fitted)" : options_.fit ? " (fitted where the fit is better)" : " (plain)";
        console::console_printf("\r\n%s: %d set(s) fitted to broadcast ephemerides, %d from the almanac%s",
                                convert::ubx_system_name(system).c_str(), c.ephemeris, c.almanac, c.almanac > 0 ? how : "");
    }
    console::set_text_colour(console::yellow);
    for (const convert::SatelliteSet* s : left_out) {
        const std::string& reason = s->outcome.why;
        console::console_printf("\r\n%s: no set from its ephemerides: %s%s", s->name.c_str(), reason.c_str(),
                                almanac_instead.count(s->prn + almanac_instead_offset(s->system))
                                    ? " (its almanac set is written)"
                                    : "");
    }
    for (const auto& [satellite, what] : collector.mixed_issues())
        console::console_printf("\r\n%s %02d: %s: no ephemeris from them", convert::ubx_system_name(satellite.first).c_str(),
                                satellite.second, what.c_str());
    console::console_write("\r\n");
    end_of_source(almanac_form_->summary_name);
}

} // namespace kelbrin
