// The one run loop: each item of a source written (an almanac record's
// candidate converted, identified, checked and written; a broadcast set
// written), each problem refused in red; then the source's summary and the
// end every source shares.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/source_head.h"
#include "convert/almanac_finish.h"
#include "kelbrin/end_of_file_report.h"
#include "kelbrin/epoch_report.h"
#include "kelbrin/source_report.h"
#include "convert/record_conversion.h"
#include "time/time_scales.h"

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelbrin {
namespace {

// QZSS satellites broadcast almanacs in the GPS form under PRN 193..202
// (the QZSS interface document's PRN assignment).
bool is_qzss_prn(long long prn) { return prn >= 193 && prn <= 202; }

} // namespace

RunEnd Converter::write_source(const SourceForm& form) {
    OrEnd<convert::SourceSets> sets = (this->*form.read)(almanac_, almanac_name_);
    if (auto* end = std::get_if<RunEnd>(&sets)) return *end;
    return write_sets(std::get<convert::SourceSets>(sets), form.summary_name);
}

RunEnd Converter::write_sets(const convert::SourceSets& sets, std::string_view summary_name) {
    // An almanac's GPS.TLE was opened before its records were read.
    if (!output_.is_open() && !output_.create(options_.output_name)) return end_for_output(options_.output_name, errno);
    source_ut1_ = sets.ut1_records;
    OrEnd<std::vector<bool>> items_written = write_items(sets);
    if (auto* end = std::get_if<RunEnd>(&items_written)) return *end;
    const std::vector<bool>& written = std::get<std::vector<bool>>(items_written);
    show_summary(sets, written);
    // The end every source shares: the summary naming the source (or that
    // the file holds no almanac), for almanac sets the identified count and
    // the fit summary, a note, and the status: 0 when a set was written and
    // nothing refused.
    if (!sets.any_record && !convert::plausibly_yuma(almanac_head_)) show_not_an_almanac();
    else show_end_of_file_summary(sets.any_record, sets_written_, options_.output_name, summary_name);
    if (sets.almanac_reports) report_identified();
    report_ut1_use(ut1_used_, options_.fit_days);
    if (sets.note_after_summary) {
        console::set_text_colour(console::yellow);
        console::console_write(*sets.note_after_summary);
    }
    if (sets.almanac_reports && options_.fit) fit_run_.report(options_.fit_days);
    return finish_run(sets_written_ > 0 && !refused_any_ ? 0 : 1, true);
}

OrEnd<std::vector<bool>> Converter::write_items(const convert::SourceSets& sets) {
    // The era a u-blox log or --with's ephemerides give the almanac records,
    // else the week given.
    AlmanacEra era{sets.almanac_week ? sets.almanac_week : options_.full_week,
                   sets.almanac_week ? sets.almanac_week_from : std::string()};
    const std::vector<convert::SourceItem>& items = sets.items;
    std::vector<bool> written;
    written.reserve(items.size());
    for (const convert::SourceItem& item : items) {
        if (item.kind == convert::SourceItem::Kind::broadcast) {
            written.push_back(write_broadcast_set(item.broadcast));
            continue;
        }
        OrEnd<const convert::AlmanacCandidate*> candidate = candidate_of(item, almanac_, almanac_name_);
        if (auto* end = std::get_if<RunEnd>(&candidate)) return *end;
        const convert::AlmanacCandidate* taken = std::get<const convert::AlmanacCandidate*>(candidate);
        written.push_back(taken && write_candidate(*taken, era));
    }
    return written;
}

void Converter::show_summary(const convert::SourceSets& sets, const std::vector<bool>& written) const {
    if (const auto* rinex = std::get_if<convert::RinexSummary>(&sets.summary)) show_rinex_summary(*rinex);
    else if (const auto* log = std::get_if<convert::LogSummary>(&sets.summary))
        show_log_summary(*log, sets.items, written, options_.fit);
    else if (const auto* with = std::get_if<convert::CombinedSummary>(&sets.summary))
        show_combined_summary(*with, sets.items, written);
}

bool Converter::write_broadcast_set(const convert::SatelliteSet& s) {
    if (s.written()) {
        ut1_used_.note(s.ut1_utc, s.newest_reference_gps_seconds);
        output_.write(s.lines);
        ++sets_written_;
        ++sets_identified_;  // an ephemeris set is written only with its identity
    } else {
        // As in an almanac run: no set in GPS.TLE, the refusal in red,
        // status 1; the OMM file still carries the set.
        refuse(convert::beyond_alpha5_refusal(s.identity.catalogue_number, s.name));
        console::set_text_colour(console::white);
    }
    omm_file_.add(s.outcome.set);
    return s.written();
}

OrEnd<const convert::AlmanacCandidate*> Converter::candidate_of(const convert::SourceItem& item,
                                                                const text::LineReader& file, const std::string& name) {
    using Kind = convert::SourceItem::Kind;
    switch (item.kind) {
    case Kind::candidate: return &item.candidate;
    case Kind::problem: refuse(item.message); return nullptr;
    case Kind::cut: return end_for_cut_file(item.message);
    case Kind::corrupted:
        show_corrupted_file_report(item.message);
        return finish_run(1);
    case Kind::read_error: return end_for_read_error(name, file.error_text());
    case Kind::broadcast:
    case Kind::end: break;
    }
    return nullptr;
}

bool Converter::write_candidate(const convert::AlmanacCandidate& candidate, const AlmanacEra& era) {
    convert::AlmanacSetting setting{clock_year_, &offset_, &leap_seconds_, era.full_week, options_.fit,
                                    options_.fit_days, [this](double epoch_utc) { return almanac_ut1_utc(epoch_utc); },
                                    &identities_};
    convert::FinishedAlmanacSet finished = convert::finish_almanac_set(candidate, setting);
    const convert::Conversion& conversion = finished.conversion;
    const convert::IdentifiedAlmanacSet& set = finished.set;
    if (finished.refusal) {
        refuse(*finished.refusal);
        return false;
    }
    if (!finished.not_in_table.empty()) {
        console::set_text_colour(console::yellow);
        console::console_write("\r\n" + finished.not_in_table);
        console::set_text_colour(console::magenta);
    }
    if (set.lines.fit) fit_run_.add(candidate.values.prn, *set.lines.fit);
    if (set.lines.refusal) {
        refuse(*set.lines.refusal);
        return false;
    }
    omm_file_.add(set.message);
    if (set.beyond_alpha5) {
        refuse(*set.beyond_alpha5);
        return false;
    }
    if (finished.identified_by_table) ++sets_identified_;

    if (first_report_pending_) {
        print_epoch_report(conversion, clock_year_, era.full_week, era.from);
        if (!offset_.from_model) print_offset_disagreement(conversion);
        if (!era.full_week && era.from.empty()) {
            std::int64_t clock_week = (static_cast<std::int64_t>(std::time(nullptr)) - time_scale::gps_epoch_instant) /
                                      time_scale::seconds_per_week;
            print_week_after_clock(conversion, clock_week, almanac_name_);
        }
        first_report_pending_ = false;
    }
    if (!qzss_reported_ && is_qzss_prn(candidate.values.prn)) {
        console::set_text_colour(console::yellow);
        console::console_write("\r\nRecords with PRN 193..202 are QZSS satellites: their sets are written as the GPS ones");
        console::set_text_colour(console::magenta);
        qzss_reported_ = true;
    }
    if (finished.fitted() && finished.ut1)
        ut1_used_.note(*finished.ut1, static_cast<double>(conversion.instant - time_scale::gps_epoch_instant));
    output_.write(set.lines.lines);
    ++sets_written_;
    return true;
}

// An almanac cut inside its last record: the summary, the reason in red and
// "Output data INVALID !!!"; the old output is kept.
RunEnd Converter::end_for_cut_file(const std::string& message) {
    show_end_of_file_summary(true, sets_written_, options_.output_name);
    console::set_text_colour(console::red);
    console::bell();
    console::console_write(message);
    console::console_write("\r\n\r\nOutput data INVALID !!!");
    console::set_text_colour(console::white);
    return finish_run(1);
}

void Converter::refuse(const std::string& message) {
    refused_any_ = true;
    console::set_text_colour(console::red);
    console::bell();
    console::console_write(message);
    console::set_text_colour(console::magenta);
}

} // namespace kelbrin
