// The readers of the form table: each reads the opened source through
// convert/ into the items the run loop writes, shows what it read, and ends
// the run on what stops it there.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/source_head.h"
#include "convert/ubx_candidates.h"
#include "kelbrin/source_report.h"
#include "rinex/navigation_file.h"
#include "text/dos_text.h"
#include "text/number_text.h"
#include "ubx/navigation_collector.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kelbrin {

template <std::unique_ptr<convert::AlmanacSource> (*make_source)(text::LineReader&)>
convert::SourceSets Converter::read_almanac() {
    auto source = make_source(almanac_);
    convert::SourceSets sets = convert::almanac_sets(*source);
    console::set_text_colour(console::magenta);
    return sets;
}
template convert::SourceSets Converter::read_almanac<convert::yuma_source>();
template convert::SourceSets Converter::read_almanac<convert::sem_source>();

rinex::NavigationFile Converter::read_navigation_or_end(text::LineReader& reader, const std::string& path) {
    auto read = convert::read_navigation(reader, path, leap_seconds_);
    if (auto* why = std::get_if<std::string>(&read)) {
        console::bell();
        console::set_text_colour(console::red);
        console::console_printf("\r\n\r\n      Could not read < %s >", text::shown_bytes(*why).c_str());
        end_after_key_wait();
    }
    return std::move(std::get<rinex::NavigationFile>(read));
}

convert::SourceSets Converter::read_rinex() {
    if (file_week_ != -1 || options_.full_week) {
        console::set_text_colour(console::yellow);
        console::console_write("\r\nA RINEX file dates its own records: the week given beside it is ignored.\r\n");
    }
    rinex::NavigationFile file = read_navigation_or_end(almanac_, almanac_name_);
    convert::NavigationRead read = convert::check_navigation(file);
    show_navigation_read(read, almanac_name_);
    if (show_left_out(read.left_out, LeftOutLines::rinex)) refused_any_ = true;
    return convert::rinex_sets(file, leap_seconds_, broadcast_identity(), unknown_satellite_reason());
}

convert::SourceSets Converter::read_log() {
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
    console::set_text_colour(console::light_cyan);
    console::console_printf("  GPS week %lld, from %s\r\n", static_cast<long long>(*week), week_from);

    convert::LogSets log = convert::log_sets(collector, *week, leap_seconds_, broadcast_identity(), unknown_satellite_reason());
    if (log.oldest_gps_week != log.newest_gps_week)
        console::console_printf("  broadcast ephemerides of GPS weeks %d to %d, each dated by its own week\r\n",
                                log.oldest_gps_week, log.newest_gps_week);
    if (show_left_out(log.left_out, LeftOutLines::ubx)) refused_any_ = true;
    console::set_text_colour(console::magenta);
    return std::move(log.sets);
}

// The almanac or RINEX file of the operands and every --with file, each
// told by its content.
convert::SourceSets Converter::read_with_sources() {
    std::vector<std::string> paths{text::find_file_any_case(almanac_file_name())};
    for (const std::string& with : options_.with_paths) paths.push_back(text::find_file_any_case(with));

    convert::IdentityLookup identity = broadcast_identity();
    std::vector<convert::OfferSource> sources(paths.size());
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
        if (form && form->read == &Converter::read_rinex) {
            rinex::NavigationFile file = read_navigation_or_end(reader, path);
            convert::NavigationRead read = convert::check_navigation(file);
            show_navigation_brief(read, path);
            if (show_left_out(read.left_out, LeftOutLines::rinex)) refused_any_ = true;
            sources[i].ephemeris_sets = convert::rinex_element_sets(file, leap_seconds_, identity, unknown_satellite_reason());
            continue;
        }
        if (form || !convert::plausibly_yuma(head)) {
            std::string what = form ? "a " + std::string(form->name) : "no almanac or navigation file";
            console::bell();
            console::set_text_colour(console::red);
            console::console_printf("\r\n\r\n      < %s > is %s: with --with only RINEX navigation files and YUMA "
                                    "almanacs are read",
                                    path.c_str(), what.c_str());
            end_after_key_wait();
        }
        auto source = convert::yuma_source(reader);
        convert::SourceSets almanac = convert::almanac_sets(*source);
        console::set_text_colour(console::magenta);
        for (const convert::SourceItem& item : almanac.items)
            if (const convert::AlmanacCandidate* candidate = candidate_of(item, reader, path))
                sources[i].almanac.push_back(*candidate);
        console::set_text_colour(console::light_cyan);
        console::console_printf("\r\nYUMA almanac %s: %zu record(s) read\r\n", path.c_str(), sources[i].almanac.size());
    }

    convert::SourceSets sets = convert::combined_sets(sources, paths, options_.full_week, clock_year_);
    if (sets.almanac_week) {
        console::set_text_colour(console::light_cyan);
        console::console_printf("  the almanacs' weeks are taken near GPS week %lld, that of the newest GPS "
                                "ephemeris\r\n",
                                static_cast<long long>(*sets.almanac_week));
    }
    console::set_text_colour(console::magenta);
    return sets;
}

} // namespace kelbrin
