// The one run loop: each item of a source written (an almanac record's
// candidate converted, identified, checked and written; a broadcast set
// written), each problem refused in red; then the source's summary and the
// end every source shares.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/source_head.h"
#include "convert/almanac_set.h"
#include "kelbrin/epoch_report.h"
#include "kelbrin/source_report.h"
#include "convert/record_conversion.h"

#include <cerrno>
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

void Converter::write_source(const SourceForm& form) { write_sets((this->*form.read)(), form.summary_name); }

void Converter::write_sets(const convert::SourceSets& sets, std::string_view summary_name) {
    // The era a u-blox log or --with's ephemerides give the almanac records.
    if (sets.almanac_week) options_.full_week = sets.almanac_week;
    // An almanac's GPS.TLE was opened before its records were read.
    if (!output_.is_open() && !output_.create(options_.output_name)) end_for_output(errno);
    std::vector<bool> written = write_items(sets.items);
    show_summary(sets, written);
    end_of_source(summary_name, sets.almanac_reports, sets.any_record, sets.note_after_summary);
}

std::vector<bool> Converter::write_items(const std::vector<convert::SourceItem>& items) {
    std::vector<bool> written;
    written.reserve(items.size());
    for (const convert::SourceItem& item : items) {
        if (item.kind == convert::SourceItem::Kind::broadcast) written.push_back(write_broadcast_set(item.broadcast));
        else if (const convert::AlmanacCandidate* candidate = candidate_of(item, almanac_, almanac_name_))
            written.push_back(write_candidate(*candidate));
        else written.push_back(false);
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

bool Converter::write_candidate(const convert::AlmanacCandidate& candidate) {
    if (convert_candidate(candidate) != RecordOutcome::converted) return false;
    output_.write(element_lines_);
    ++sets_written_;
    return true;
}

bool Converter::write_broadcast_set(const convert::SatelliteSet& s) {
    if (s.written()) {
        output_.write(s.lines);
        ++sets_written_;
        ++sets_identified_;  // an ephemeris set is written only with its identity
    } else {
        // As in an almanac run: no set in GPS.TLE, the refusal in red,
        // status 1; the OMM file still carries the set.
        refuse(convert::beyond_alpha5_refusal(s.identity.catalogue_number, s.name));
        console::set_text_colour(console::white);
    }
    if (options_.omm_name) omm_sets_.push_back(s.outcome.set);
    return s.written();
}

void Converter::end_of_source(std::string_view summary_name, bool almanac_reports, bool any_record,
                              const std::optional<std::string>& note) {
    if (!any_record && !convert::plausibly_yuma(almanac_head_)) show_not_an_almanac();
    else show_end_of_file_summary(any_record, sets_written_, options_.output_name, summary_name);
    if (almanac_reports) report_identified();
    if (note) {
        console::set_text_colour(console::yellow);
        console::console_write(*note);
    }
    if (almanac_reports && options_.fit) fit_run_.report();
    finish_run(sets_written_ > 0 && !refused_any_ ? 0 : 1, true);
}

const convert::AlmanacCandidate* Converter::candidate_of(const convert::SourceItem& item, const text::LineReader& file,
                                                         const std::string& name) {
    using Kind = convert::SourceItem::Kind;
    switch (item.kind) {
    case Kind::candidate: return &item.candidate;
    case Kind::problem: refuse(item.message); return nullptr;
    case Kind::cut: end_for_cut_file(item.message);
    case Kind::corrupted:
        show_corrupted_file_report(item.message);
        finish_run(1);
    case Kind::read_error: end_for_read_error(name, file.error_text());
    case Kind::broadcast:
    case Kind::end: break;
    }
    return nullptr;
}

Converter::RecordOutcome Converter::convert_candidate(const convert::AlmanacCandidate& candidate) {
    ValuesOutcome outcome = element_lines_of(candidate.values, candidate.name, candidate.svn);
    if (outcome == ValuesOutcome::converted) return RecordOutcome::converted;
    if (outcome == ValuesOutcome::refused) return RecordOutcome::refused;
    const std::string& refusal = outcome == ValuesOutcome::bad_sqrt_a ? candidate.bad_sqrt_a : candidate.bad_week;
    // Only the epoch (from the week) can still fall outside what an element set holds.
    return refuse(refusal);
}

Converter::ValuesOutcome Converter::element_lines_of(const convert::RecordValues& values, const std::string& record_name,
                                                     std::optional<std::int64_t> svn) {
    convert::Conversion conversion = convert::convert_values(values, clock_year_, offset_, leap_seconds_, options_.full_week);
    if (conversion.problem == convert::ConversionProblem::bad_sqrt_a) return ValuesOutcome::bad_sqrt_a;
    if (conversion.problem != convert::ConversionProblem::none) return ValuesOutcome::bad_epoch;
    // Who the satellite is: its KELBRIN.XRF entry, else the satellite
    // table's identity, else its PRN.
    satellites::FoundIdentity found = record_identity(values.prn, conversion.instant, svn);
    convert::IdentifiedAlmanacSet set = convert::identified_almanac_set(values, conversion, found, options_.fit, record_name);
    if (set.lines.fit) fit_run_.add(values.prn, *set.lines.fit);
    if (set.lines.refusal) {
        refuse(*set.lines.refusal);
        return ValuesOutcome::refused;
    }
    element_lines_ = std::move(set.lines.lines);
    if (options_.omm_name) omm_sets_.push_back(std::move(set.message));
    if (set.beyond_alpha5) {
        refuse(*set.beyond_alpha5);
        return ValuesOutcome::refused;
    }
    if (found.from == satellites::FoundIdentity::From::table) ++sets_identified_;

    if (first_report_pending_) {
        print_epoch_report(conversion, clock_year_, options_.full_week);
        if (!offset_.from_model) print_offset_disagreement(conversion);
        first_report_pending_ = false;
    }
    if (!qzss_reported_ && is_qzss_prn(values.prn)) {
        console::set_text_colour(console::yellow);
        console::console_write("\r\nRecords with PRN 193..202 are QZSS satellites: their sets are written as the GPS ones");
        console::set_text_colour(console::magenta);
        qzss_reported_ = true;
    }
    return ValuesOutcome::converted;
}

// An almanac cut inside its last record: the summary, the reason in red and
// "Output data INVALID !!!"; the old output is kept.
void Converter::end_for_cut_file(const std::string& message) {
    show_end_of_file_summary(true, sets_written_, options_.output_name);
    console::set_text_colour(console::red);
    console::bell();
    console::console_write(message);
    console::console_write("\r\n\r\nOutput data INVALID !!!");
    console::set_text_colour(console::white);
    finish_run(1);
}

Converter::RecordOutcome Converter::refuse(const std::string& message) {
    refused_any_ = true;
    console::set_text_colour(console::red);
    console::bell();
    console::console_write(message);
    console::set_text_colour(console::magenta);
    return RecordOutcome::refused;
}

} // namespace kelbrin
