// The converter's run for several sources (--with): the almanac or RINEX
// file of the operands and every --with file, each told by its content. A
// satellite's set comes from the source that set_source's best_offer
// chooses: its broadcast ephemerides when a file holds them and they gave a
// set, else its almanac record; of two of a kind the newer. A satellite
// heard only in an almanac gets its almanac set.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/offers.h"
#include "time/time_scales.h"
#include "rinex/navigation_file.h"
#include "text/dos_text.h"
#include "yuma/scanner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin {

void Converter::run_combined() {
    if (!satellite_table_) read_satellite_table("only KELBRIN.XRF names satellites");
    std::vector<std::string> paths{text::find_file_any_case(almanac_file_name())};
    for (const std::string& with : options_.with_paths) paths.push_back(text::find_file_any_case(with));

    convert::IdentityLookup identity = broadcast_identity();
    std::vector<std::vector<convert::SatelliteSet>> ephemeris_sets(paths.size());
    std::vector<std::vector<convert::AlmanacCandidate>> almanac_records(paths.size());
    std::optional<double> newest_gps_ephemeris;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // The operands' source is the almanac the run opened; each --with
        // file is opened and told by its content the same way.
        text::LineReader with_reader;
        text::LineReader& reader = i == 0 ? almanac_ : with_reader;
        if (!reader.is_open() && !reader.open(path)) end_for_read_error(path, std::strerror(errno));
        std::string head;
        const SourceForm* form = nullptr;
        if (i == 0) {
            recognise_almanac();
            form = almanac_form_;
            head = almanac_head_;
        } else {
            form = recognise_source(reader, head);
        }
        if (form && form->run == &Converter::run_rinex) {
            rinex::NavigationFile file = read_navigation_or_end(reader, path);
            console::set_text_colour(console::light_cyan);
            console::console_printf("\r\nRINEX %.2f navigation file %s: %zu ephemerides read\r\n", file.version,
                                    path.c_str(), file.ephemerides.size());
            console::set_text_colour(console::yellow);
            for (const std::string& why : file.set_aside) console::console_printf("  %s\r\n", why.c_str());
            keep_checked_ephemerides(file);
            ephemeris_sets[i] = convert::rinex_element_sets(file, leap_seconds_, identity, unknown_satellite_reason());
            for (convert::SatelliteSet& s : ephemeris_sets[i]) {
                if (s.system == 'G' && s.written())
                    newest_gps_ephemeris = std::max(newest_gps_ephemeris.value_or(0), s.newest_reference_gps_seconds);
            }
            continue;
        }
        if (form || !plausibly_yuma(head)) {
            std::string what = form ? "a " + std::string(form->name) : "no almanac or navigation file";
            console::bell();
            console::set_text_colour(console::red);
            console::console_printf("\r\n\r\n      < %s > is %s: with --with only RINEX navigation files and YUMA "
                                    "almanacs are read",
                                    path.c_str(), what.c_str());
            end_after_key_wait();
        }
        auto source = convert::yuma_source(reader);
        console::set_text_colour(console::magenta);
        for (convert::SourceItem item = source->next(); item.kind != convert::SourceItem::Kind::end;
             item = source->next())
            if (const convert::AlmanacCandidate* candidate = candidate_of(item, reader, path))
                almanac_records[i].push_back(*candidate);
        console::set_text_colour(console::light_cyan);
        console::console_printf("\r\nYUMA almanac %s: %zu record(s) read\r\n", path.c_str(), almanac_records[i].size());
    }

    // The almanacs' 10-bit weeks take their era from the week given, else
    // from the GPS ephemerides read, else from the clock.
    if (!options_.full_week && newest_gps_ephemeris) {
        options_.full_week = static_cast<std::int64_t>(std::floor(*newest_gps_ephemeris / orbit::seconds_per_gps_week));
        console::set_text_colour(console::light_cyan);
        console::console_printf("  the almanacs' weeks are taken near GPS week %lld, that of the newest GPS "
                                "ephemeris\r\n",
                                static_cast<long long>(*options_.full_week));
    }
    auto full_week = [this](std::int64_t week) {
        return options_.full_week ? time_scale::resolve_week_near(week, *options_.full_week) : time_scale::resolve_week(week, clock_year_);
    };

    std::vector<convert::SatelliteOffers> satellites = convert::gather_offers(ephemeris_sets, almanac_records, full_week);

    if (!output_.create(options_.output_name)) end_for_output(errno);
    open_omm_file();
    // Per system and source: the sets written from it.
    std::map<char, std::map<std::size_t, int>> from_ephemerides, from_almanac;
    std::vector<std::string> left_out;
    console::set_text_colour(console::magenta);
    for (const convert::SatelliteOffers& satellite : satellites) {
        const convert::Offer* chosen = satellite.chosen ? &satellite.offers[*satellite.chosen] : nullptr;
        if (chosen && chosen->ephemeris_set) {
            if (write_broadcast_set(*chosen->ephemeris_set)) ++from_ephemerides[satellite.system][chosen->source];
        } else if (chosen) {
            if (convert_candidate(*chosen->almanac_record) == RecordOutcome::converted) {
                output_.write(element_lines_);
                ++sets_written_;
                ++from_almanac[satellite.system][chosen->source];
            }
        }
        for (const convert::Offer& o : satellite.offers) {
            if (!o.ephemeris_set || o.ephemeris_set->fitted()) continue;
            bool almanac_instead = chosen && !chosen->ephemeris_set;
            left_out.push_back(o.ephemeris_set->name + " (" + paths[o.source] + "): no set from its ephemerides: " +
                               o.ephemeris_set->outcome.why + (almanac_instead ? " (its almanac set is written)" : ""));
        }
    }

    auto sources_of = [&paths](const std::map<std::size_t, int>& counts) {
        std::string text;
        for (const auto& [source, count] : counts)
            text += (text.empty() ? "" : ", ") + paths[source] + (counts.size() > 1 ? " " + std::to_string(count) : "");
        return text;
    };
    console::set_text_colour(console::white);
    for (char system : std::string_view("GRECJI")) {
        auto e = from_ephemerides.find(system);
        auto a = from_almanac.find(system);
        if (e == from_ephemerides.end() && a == from_almanac.end()) continue;
        int ephemeris_count = 0, almanac_count = 0;
        if (e != from_ephemerides.end())
            for (const auto& [source, count] : e->second) ephemeris_count += count;
        if (a != from_almanac.end())
            for (const auto& [source, count] : a->second) almanac_count += count;
        std::string text = convert::system_label(system) + ": " + std::to_string(ephemeris_count) +
                           " set(s) fitted to broadcast ephemerides";
        if (ephemeris_count > 0) text += " (" + sources_of(e->second) + ")";
        text += ", " + std::to_string(almanac_count) + " from the almanac";
        if (almanac_count > 0) text += " (" + sources_of(a->second) + ")";
        console::console_printf("\r\n%s", text.c_str());
    }
    console::set_text_colour(console::yellow);
    for (const std::string& line : left_out) console::console_printf("\r\n%s", line.c_str());
    console::console_write("\r\n");
    end_of_source("ALMANAC file");
}

} // namespace kelbrin
