// The readers of the forms: each reads the opened source through
// convert/ into the items the run loop writes, shows what it read, and ends
// the run on what stops it there.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/sp3_sets.h"
#include "convert/ubx_candidates.h"
#include "kelbrin/progress_line.h"
#include "kelbrin/show.h"
#include "report/run_report.h"
#include "report/source_report.h"
#include "rinex/navigation_file.h"
#include "sp3/precise_orbit.h"
#include "text/dos_text.h"
#include "text/number_text.h"
#include "time/time_scales.h"
#include "ubx/navigation_collector.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace kelbrin {

template <std::unique_ptr<convert::AlmanacSource> (*make_source)(text::LineReader&)>
OrEnd<convert::SourceSets> Converter::read_almanac(text::LineReader& reader, const std::string&) {
    auto source = make_source(reader);
    convert::SourceSets sets = convert::almanac_sets(*source);
    console::set_text_colour(console::magenta);
    return sets;
}
template OrEnd<convert::SourceSets> Converter::read_almanac<convert::yuma_source>(text::LineReader&, const std::string&);
template OrEnd<convert::SourceSets> Converter::read_almanac<convert::sem_source>(text::LineReader&, const std::string&);

void Converter::note_week_ignored(const char* source) {
    if ((file_week_ == -1 && !options_.full_week) || several_sources()) return;
    show(report::week_ignored(source));
}

OrEnd<rinex::NavigationFile> Converter::read_checked_navigation(text::LineReader& reader, const std::string& path,
                                                              bool brief) {
    auto read = convert::read_navigation(reader, path, leap_seconds_);
    if (auto* why = std::get_if<std::string>(&read))
        return end_with_refusal(report::unreadable_source(*why));
    rinex::NavigationFile file = std::move(std::get<rinex::NavigationFile>(read));
    convert::NavigationRead checked = convert::check_navigation(file);
    show(brief ? report::navigation_brief(checked, path) : report::navigation_read(checked, path));
    show(report::left_out(checked.left_out, report::LeftOutLines::rinex));
    if (convert::any_value_fault(checked.left_out)) refused_any_ = true;
    return file;
}

OrEnd<convert::SourceSets> Converter::read_rinex(text::LineReader& reader, const std::string& path) {
    note_week_ignored("A RINEX file");
    OrEnd<rinex::NavigationFile> read = read_checked_navigation(reader, path, several_sources());
    if (auto* end = std::get_if<RunEnd>(&read)) return *end;
    rinex::NavigationFile& file = std::get<rinex::NavigationFile>(read);
    ProgressLine progress;
    convert::SourceSets sets = convert::rinex_sets(file, leap_seconds_, ut1_setting(), broadcast_identity(),
                                                   identities_.unknown_reason(), options_.fit_days, progress.callback());
    // For the almanac records of other sources (--with).
    sets.ut1_records = file.ut1_records;
    return sets;
}

OrEnd<convert::SourceSets> Converter::read_precise_orbit(text::LineReader& reader, const std::string& path) {
    note_week_ignored("An SP3 file");
    // Only the newest span of each satellite is fitted: only it is kept.
    auto read = sp3::read_precise_orbit(reader, path, convert::longest_fit_s);
    if (auto* why = std::get_if<std::string>(&read))
        return end_with_refusal(report::unreadable_source(*why));
    const sp3::PreciseOrbitFile& file = std::get<sp3::PreciseOrbitFile>(read);
    show(report::precise_orbit_read(file, path));
    return convert::sp3_sets(file, leap_seconds_, ut1_setting(), broadcast_identity(), identities_.unknown_reason(),
                             options_.fit_days);
}

OrEnd<convert::SourceSets> Converter::read_log(text::LineReader& reader, const std::string& name) {
    std::string path = text::find_file_any_case(name);
    ubx::NavigationCollector collector;
    if (!convert::collect_log(reader, collector)) return end_for_read_error(path, reader.error_text());
    show(report::log_read(collector, path));
    if (collector.messages_taken() == 0)
        return end_with_refusal(report::no_ubx_message(path));
    auto [week, week_from] =
        convert::log_week(collector, options_.full_week, time_scale::full_week_of_clock(std::time(nullptr)));
    if (!week)
        return end_with_refusal(report::no_log_week(path));
    show(report::log_week(*week, week_from,
                          options_.full_week ? std::nullopt : collector.solution_week_disagreement()));

    convert::LogSets log;
    {
        // Ended before the log's own lines follow.
        ProgressLine progress;
        log = convert::log_sets(collector, *week, leap_seconds_, ut1_setting(), broadcast_identity(),
                                identities_.unknown_reason(), options_.fit_days, progress.callback());
    }
    show(report::log_sets_read(log));
    if (convert::any_value_fault(log.left_out)) refused_any_ = true;
    if (!options_.full_week) log.sets.almanac_week_from = week_from;
    console::set_text_colour(console::magenta);
    return std::move(log.sets);
}

// The source of the operands and every --with file, each told by its
// content and read by its form's reader as it would be alone; then each
// satellite's set from the best offer among them.
OrEnd<convert::SourceSets> Converter::read_with_sources() {
    std::vector<std::string> paths{text::find_file_any_case(almanac_file_name())};
    for (const std::string& with : options_.with_paths) paths.push_back(text::find_file_any_case(with));

    std::vector<convert::SourceSets> sources;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // The operands' source is the almanac the run opened; each --with
        // file is opened and told by its content the same way.
        convert::OpenedSource with_source;
        convert::OpenedSource& source = i == 0 ? almanac_ : with_source;
        text::LineReader& reader = source.reader;
        if (!reader.is_open() && !reader.open(path)) return end_for_read_error(path, std::strerror(errno));
        source.tell();
        if (source.of_no_form())
            return end_with_refusal(report::no_form(path, convert::forms_read()));
        const SourceForm& read_as = source.read_as();
        OrEnd<convert::SourceSets> read = (this->*reader_of(read_as))(reader, path);
        if (auto* end = std::get_if<RunEnd>(&read)) return *end;
        convert::SourceSets& sets = std::get<convert::SourceSets>(read);
        // A refused record is said now, and what ends the run ends it here.
        std::vector<convert::SourceItem> offered;
        std::size_t records = 0;
        for (convert::SourceItem& item : sets.items) {
            if (item.kind == convert::SourceItem::Kind::broadcast) {
                offered.push_back(std::move(item));
                continue;
            }
            OrEnd<const convert::AlmanacCandidate*> candidate = candidate_of(item, reader, path);
            if (auto* end = std::get_if<RunEnd>(&candidate)) return *end;
            if (std::get<const convert::AlmanacCandidate*>(candidate)) {
                offered.push_back(std::move(item));
                ++records;
            }
        }
        sets.items = std::move(offered);
        if (!read_as.without_table) show(report::records_read(std::string(read_as.title()), path, records));
        sources.push_back(std::move(sets));
    }

    convert::SourceSets sets = convert::combined_sets(sources, paths, options_.full_week, clock_year_);
    show(report::combined_read(sets));
    console::set_text_colour(console::magenta);
    return sets;
}

} // namespace kelbrin
