#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/fitting.h"
#include "convert/record_conversion.h"
#include "kelbrin/epoch_report.h"
#include "kelbrin/record_values.h"
#include "text/number_text.h"
#include "tle/catalogue_number.h"
#include "tle/form.h"
#include "tle/sgp4_check.h"
#include "tle/write.h"

#include <cmath>
#include <optional>
#include <string>

namespace kelbrin {
namespace {

// QZSS satellites broadcast almanacs in the GPS form under PRN 193..202
// (the QZSS interface document's PRN assignment).
bool is_qzss_prn(long long prn) { return prn >= 193 && prn <= 202; }

} // namespace

Converter::RecordOutcome Converter::convert_record() {
    YumaRecord record;
    if (read_record(scanner_, record) != RecordOutcome::converted) return RecordOutcome::refused;
    return convert_yuma_record(record);
}

Converter::RecordOutcome Converter::read_record(yuma::RecordScanner& scanner, YumaRecord& record) {
    convert::RecordValues& values = record.values;
    RecordLines lines;
    std::optional<std::string> rate_text;
    for (std::size_t k = 0; k < record_keywords.size(); ++k) {
        if (k == sqrt_a_keyword) rate_text = scanner.find_keyword_before("Rate of Right Ascen", "SQRT(A)");
        switch (scanner.find_keyword(record_keywords[k])) {
        case yuma::ScanResult::found:
            lines[k].value_text = scanner.value_text();
            lines[k].holds_nul = scanner.record_holds_nul() && scanner.current_line().find('\0') != std::string_view::npos;
            break;
        case yuma::ScanResult::missing_colon:
            show_corrupted_file_report(record_keywords[k]);
            finish_run(1);
        case yuma::ScanResult::not_in_record:
            return refuse_missing_keyword(scanner, record_keywords[k], prn_for_messages(lines[id_keyword].value_text));
        }
    }
    auto prn = [&lines] { return prn_for_messages(lines[id_keyword].value_text); };
    if (long line = scanner.long_line_number())
        return refuse(text::format_text("\r\nLine %ld is longer than %zu bytes: no element set for PRN %lld ...",
                                        line, text::line_limit, prn()));

    if (auto bad = read_record_values(lines, values))
        return refuse(text::format_text("\r\nBAD < %s > value %s for PRN %lld ...", record_keywords[*bad],
                                        value_for_messages(lines[*bad].value_text).c_str(), prn()));
    values.rate_of_right_ascension = convert::rate_value(rate_text);
    record.prn = prn();
    record.sqrt_a_text = value_for_messages(lines[sqrt_a_keyword].value_text);
    record.week_text = value_for_messages(lines[week_keyword].value_text);
    return RecordOutcome::converted;
}

Converter::RecordOutcome Converter::convert_yuma_record(const YumaRecord& record) {
    ValuesOutcome outcome = element_lines_of(record.values, text::format_text("PRN %lld", record.prn));
    if (outcome == ValuesOutcome::converted) return RecordOutcome::converted;
    if (outcome == ValuesOutcome::refused) return RecordOutcome::refused;
    // Only the epoch (from the week) can still fall outside what an element set holds.
    bool sqrt_a = outcome == ValuesOutcome::bad_sqrt_a;
    return refuse(text::format_text("\r\nBAD < %s > value %s for PRN %lld ...",
                                    record_keywords[sqrt_a ? sqrt_a_keyword : week_keyword],
                                    (sqrt_a ? record.sqrt_a_text : record.week_text).c_str(), record.prn));
}

Converter::ValuesOutcome Converter::element_lines_of(const convert::RecordValues& values, const std::string& record_name,
                                                     std::optional<std::int64_t> svn) {
    convert::Conversion conversion = convert::convert_values(values, clock_year_, offset_, leap_seconds_, options_.full_week);
    if (conversion.problem == convert::ConversionProblem::bad_sqrt_a) return ValuesOutcome::bad_sqrt_a;
    if (conversion.problem != convert::ConversionProblem::none) return ValuesOutcome::bad_epoch;
    // Who the satellite is: its KELBRIN.XRF entry, else the satellite
    // table's identity (which the tables give only to PRNs without an
    // entry), else its PRN.
    const satellites::SatelliteXref* entry = satellites::find_xref(xref_table_, values.prn);
    std::optional<satellites::SatelliteIdentity> identity = svn ? identity_from_svn(values.prn, *svn)
                                                    : identity_from_table(values.prn, conversion.instant);
    // A catalogue number beyond Alpha-5 has no place in line 1: such a set is
    // checked in lines that carry the PRN instead.
    bool catalogue_fits = !identity || identity->catalogue_number <= tle::highest_alpha5_catalogue_number;
    tle::ElementSet plain = conversion.set;
    if (entry) satellites::identify_by_xref(plain, *entry);
    else if (identity && catalogue_fits) satellites::identify(plain, *identity);
    tle::ElementSet chosen = plain;
    element_lines_ = tle::three_lines(chosen);
    if (!element_lines_sound(record_name)) return ValuesOutcome::refused;
    if (options_.fit) {
        const convert::SetChoice& choice = fit_run_.fitted_or_plain(values, conversion, plain);
        if (choice.reason == convert::PlainReason::plain_refused) {
            refuse(text::format_text("\r\nBAD element set for %s: SGP4/SDP4 refuses it (%s) ...", record_name.c_str(),
                                     orbit::sgp4_error_text(choice.error)));
            return ValuesOutcome::refused;
        }
        if (choice.reason == convert::PlainReason::none) {
            chosen = choice.set;
            element_lines_ = tle::three_lines(chosen);
            if (!element_lines_sound(record_name)) return ValuesOutcome::refused;
        }
    }
    if (options_.omm_name) {
        // The OMM message carries the identity even beyond Alpha-5, and its
        // epoch is the set's instant itself, to the microsecond; the TLE's
        // epoch day keeps its own correction to UTC.
        tle::ElementSet message = chosen;
        if (!entry && identity) satellites::identify(message, *identity);
        time_scale::TleEpoch exact = time_scale::tle_epoch_of(conversion.instant - static_cast<time_scale::Instant>(std::llround(conversion.gps_utc_offset)));
        message.epoch_year = static_cast<int>(exact.year);
        message.epoch_day = exact.epoch_day;
        omm_sets_.push_back(std::move(message));
    }
    if (!catalogue_fits) {
        refuse(text::format_text("\r\nCatalogue number %ld of %s is above %ld, which line 1 cannot hold: "
                                 "no element set written ...",
                                 identity->catalogue_number, record_name.c_str(), tle::highest_alpha5_catalogue_number));
        return ValuesOutcome::refused;
    }
    if (identity) ++sets_identified_;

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

// element_lines_ as the writer wrote them must fit the element line layout
// and be accepted by SGP4/SDP4 around their epoch; else the record is
// refused with the reason.
bool Converter::element_lines_sound(const std::string& record_name) {
    if (auto fault = tle::three_lines_fault(element_lines_)) {
        refuse(text::format_text("\r\nBAD element line for %s (%s), no element set written ...", record_name.c_str(),
                                 fault->c_str()));
        return false;
    }
    if (auto refusal = tle::sgp4_refusal(element_lines_)) {
        refuse(text::format_text("\r\nBAD element set for %s: SGP4/SDP4 refuses it (%s) ...", record_name.c_str(),
                                 refusal->c_str()));
        return false;
    }
    return true;
}

// A keyword missing from a record that ends the file, with no "week" line
// left, means the file was cut: the run ends there. Elsewhere only that
// record is refused.
Converter::RecordOutcome Converter::refuse_missing_keyword(const yuma::RecordScanner& scanner,
                                                           std::string_view keyword, long long prn) {
    std::string message =
        text::format_text("\r\nNO < %s > keyword found for PRN %lld ...", std::string(keyword).c_str(), prn);
    if (!scanner.record_ends_file() || scanner.holds_keyword("week")) return refuse(message);
    end_for_cut_file(message);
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
