// The one run loop: each item of a source written (an almanac record's
// candidate finished by convert/, a broadcast set), each problem refused in
// red; then the source's summary and the end every source shares.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/almanac_finish.h"
#include "convert/source_head.h"
#include "kelbrin/show.h"
#include "report/end_of_file_report.h"
#include "report/epoch_report.h"
#include "report/run_report.h"
#include "report/source_report.h"
#include "time/time_scales.h"

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelbrin {

RunEnd Converter::write_source(const SourceForm& form) {
    OrEnd<convert::SourceSets> sets = (this->*reader_of(form))(almanac_.reader, almanac_.name);
    if (auto* end = std::get_if<RunEnd>(&sets)) return *end;
    return write_sets(std::get<convert::SourceSets>(sets), form.summary_name);
}

RunEnd Converter::write_sets(const convert::SourceSets& sets, std::string_view summary_name) {
    // An almanac's GPS.TLE was opened before its records were read.
    if (!outputs_.is_open() && !outputs_.create(options_.output_name)) return end_for_output(options_.output_name, errno);
    source_ut1_ = sets.ut1_records;
    OrEnd<std::vector<bool>> items_written = write_items(sets);
    if (auto* end = std::get_if<RunEnd>(&items_written)) return *end;
    const std::vector<bool>& written = std::get<std::vector<bool>>(items_written);
    show(report::source_summary(sets, written, options_.fit));
    // The end every source shares: the summary naming the source (or that
    // the file holds no almanac), for almanac sets the identified count and
    // the fit summary, a note, and the status: 0 when a set was written and
    // nothing refused.
    if (!sets.any_record && !convert::plausibly_yuma(almanac_.head))
        show(report::not_an_almanac(almanac_.name, convert::rinex_header_line(almanac_.head), convert::forms_read()));
    else show(report::end_of_file_summary(sets.any_record, outputs_.sets_written(), options_.output_name, summary_name));
    if (sets.almanac_reports && identities_.table)
        show(report::identified_count(outputs_.sets_identified(), outputs_.sets_written(), identities_.table->release()));
    show(report::ut1_use_report(ut1_used_, options_.fit_days));
    if (sets.note_after_summary) show(report::Report().colour(report::yellow).text(*sets.note_after_summary));
    if (sets.almanac_reports && options_.fit) show(fit_run_.summary(options_.fit_days));
    return finish_run(outputs_.sets_written() > 0 && !refused_any_ ? 0 : 1, true);
}

OrEnd<std::vector<bool>> Converter::write_items(const convert::SourceSets& sets) {
    convert::AlmanacEra era = convert::almanac_era(sets, options_.full_week);
    const std::vector<convert::SourceItem>& items = sets.items;
    std::vector<bool> written;
    written.reserve(items.size());
    for (const convert::SourceItem& item : items) {
        if (item.kind == convert::SourceItem::Kind::broadcast) {
            written.push_back(write_broadcast_set(item.broadcast));
            continue;
        }
        OrEnd<const convert::AlmanacCandidate*> candidate = candidate_of(item, almanac_.reader, almanac_.name);
        if (auto* end = std::get_if<RunEnd>(&candidate)) return *end;
        const convert::AlmanacCandidate* taken = std::get<const convert::AlmanacCandidate*>(candidate);
        written.push_back(taken && write_candidate(*taken, era));
    }
    return written;
}

bool Converter::write_broadcast_set(const convert::SatelliteSet& s) {
    if (auto refusal = outputs_.write_broadcast(s)) {
        // As in an almanac run: no set in GPS.TLE, the refusal in red,
        // status 1; the OMM file still carries the set.
        refuse(*refusal);
        console::set_text_colour(console::white);
        return false;
    }
    ut1_used_.note(s.ut1_utc, s.newest_reference_gps_seconds);
    return true;
}

OrEnd<const convert::AlmanacCandidate*> Converter::candidate_of(const convert::SourceItem& item,
                                                                const text::LineReader& file, const std::string& name) {
    using Kind = convert::SourceItem::Kind;
    switch (item.kind) {
    case Kind::candidate: return &item.candidate;
    case Kind::problem: refuse(item.message); return nullptr;
    case Kind::cut: return end_for_cut_file(item.message);
    case Kind::corrupted:
        show(report::corrupted_file_report(item.message));
        return finish_run(1);
    case Kind::read_error: return end_for_read_error(name, file.error_text());
    case Kind::broadcast:
    case Kind::end: break;
    }
    return nullptr;
}

bool Converter::write_candidate(const convert::AlmanacCandidate& candidate, const convert::AlmanacEra& era) {
    convert::AlmanacSetting setting{clock_year_, &offset_, &leap_seconds_, era.full_week, options_.fit,
                                    options_.fit_days, [this](double epoch_utc) { return almanac_ut1_utc(epoch_utc); },
                                    &identities_};
    convert::FinishedAlmanacSet finished = convert::finish_almanac_set(candidate, setting);
    if (!finished.not_in_table.empty()) show(report::not_in_table(finished.not_in_table));
    if (finished.set.lines.fit) fit_run_.add(candidate.values.prn, *finished.set.lines.fit);
    if (const tle::ElementSet* message = finished.omm_message()) outputs_.add_message(*message);
    if (auto refusal = finished.refused()) {
        refuse(*refusal);
        return false;
    }
    if (first_report_pending_) {
        show(report::first_set_report(finished.conversion, clock_year_, era, !offset_.from_model,
                                      time_scale::full_week_of_clock(std::time(nullptr)), almanac_.name));
        first_report_pending_ = false;
    }
    if (!qzss_reported_ && finished.qzss) {
        show(report::qzss_note());
        qzss_reported_ = true;
    }
    if (finished.fitted() && finished.ut1) ut1_used_.note(*finished.ut1, finished.epoch_gps_seconds());
    outputs_.write_almanac(finished.set.lines.lines, finished.identified_by_table);
    return true;
}

// An almanac cut inside its last record: the summary, the reason in red and
// "Output data INVALID !!!"; the old output is kept.
RunEnd Converter::end_for_cut_file(const std::string& message) {
    show(report::cut_file_report(outputs_.sets_written(), options_.output_name, message));
    return finish_run(1);
}

void Converter::refuse(const std::string& message) {
    refused_any_ = true;
    show(report::refused(message));
}

} // namespace kelbrin
