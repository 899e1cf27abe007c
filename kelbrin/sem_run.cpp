// kelbrin on a SEM almanac: the records read by the SEM reader, each one
// converted, refused and reported as a YUMA record with the same values;
// messages name a record by its place in the file and its PRN.
#include "kelbrin/converter.h"

#include "console/console.h"
#include "convert/sem_values.h"
#include "kelbrin/record_values.h"
#include "text/number_text.h"

#include <string>

namespace kelbrin {
namespace {

// "record 5 (PRN 07)", or "record 5" when its PRN line holds no number.
std::string record_name(const sem::Reader& reader) {
    std::string name = text::format_text("record %d", reader.records_begun());
    if (auto prn = sem::whole_number(reader.lines()[0]))
        name += text::format_text(" (PRN %02lld)", static_cast<long long>(*prn));
    return name;
}

// The name and text of what record_keywords[keyword] stands for in a SEM
// file: a field of the record, or the week or time of applicability of the
// header.
struct SemValue {
    std::string_view name;
    std::string text;
};

SemValue sem_value(const sem::Header& header, const sem::FieldTexts& texts, std::size_t keyword) {
    auto field = [&texts](sem::Field f) {
        return SemValue{sem::field_name(f), texts[static_cast<std::size_t>(f)]};
    };
    switch (keyword) {
    case id_keyword: return field(sem::Field::prn);
    case 1: return field(sem::Field::eccentricity);
    case 2: return {"Time of Applicability", header.time_of_applicability_text};
    case 3: return field(sem::Field::inclination_offset);
    case sqrt_a_keyword: return field(sem::Field::sqrt_a);
    case 5: return field(sem::Field::right_ascension);
    case 6: return field(sem::Field::argument_of_perigee);
    case 7: return field(sem::Field::mean_anomaly);
    default: return {"Week", header.week_text};
    }
}

} // namespace

void Converter::run_sem() {
    sem::Reader reader(almanac_);
    // A failed read ends the lines as the file's end would: it is caught
    // before the record it cut is converted.
    auto catch_read_error = [this] {
        if (almanac_.error_number() != 0) end_for_read_error(almanac_name_, almanac_.error_text());
    };
    bool header_read = reader.read_header();
    catch_read_error();
    if (!header_read) end_for_cut_file("\r\nThe SEM header lines cannot be read ...");
    console::set_text_colour(console::magenta);
    for (;;) {
        sem::Reader::Next next = reader.next();
        catch_read_error();
        if (next == sem::Reader::Next::end) break;
        RecordOutcome outcome =
            next == sem::Reader::Next::record ? convert_sem_record(reader) : refuse_cut_sem_record(reader);
        if (outcome != RecordOutcome::converted) continue;
        output_.write(element_lines_);
        ++sets_written_;
    }
    std::int64_t announced = reader.header().record_count;
    if (reader.records_begun() < announced)
        end_for_cut_file(text::format_text("\r\nThe file ends after %d of the %lld records its first line announces ...",
                                           reader.records_begun(), static_cast<long long>(announced)));
    show_end_of_file_summary(true, sets_written_, options_.output_name);
    report_identified();
    if (reader.records_begun() > announced) {
        console::set_text_colour(console::yellow);
        console::console_printf("The file holds %d records; its first line announces %lld.\r\n",
                                reader.records_begun(), static_cast<long long>(announced));
    }
    if (options_.fit) fit_run_.report();
    finish_run(sets_written_ > 0 && !refused_any_ ? 0 : 1, true);
}

Converter::RecordOutcome Converter::convert_sem_record(const sem::Reader& reader) {
    sem::FieldTexts texts = sem::split_record(reader.lines());
    if (long line = reader.long_line_number())
        return refuse(text::format_text("\r\nLine %ld is longer than %zu bytes: no element set for %s ...", line,
                                        text::line_limit, record_name(reader).c_str()));
    sem::Record record;
    if (auto bad = parse_record(texts, record))
        return refuse(text::format_text(
            "\r\nBAD < %s > value %s for %s ...", std::string(sem::field_name(*bad)).c_str(),
            value_for_messages(texts[static_cast<std::size_t>(*bad)], std::string::npos).c_str(),
            record_name(reader).c_str()));

    convert::RecordValues values;
    std::optional<std::size_t> bad = convert::sem_record_values(reader.header(), record, values);
    if (!bad) {
        ValuesOutcome outcome = element_lines_of(values, record_name(reader), record.svn);
        if (outcome == ValuesOutcome::converted) return RecordOutcome::converted;
        if (outcome == ValuesOutcome::refused) return RecordOutcome::refused;
        // Only the epoch (from the week) can still fall outside what an element set holds.
        bad = outcome == ValuesOutcome::bad_sqrt_a ? sqrt_a_keyword : week_keyword;
    }
    SemValue value = sem_value(reader.header(), texts, *bad);
    return refuse(text::format_text("\r\nBAD < %s > value %s for %s ...", std::string(value.name).c_str(),
                                    value_for_messages(value.text, std::string::npos).c_str(), record_name(reader).c_str()));
}

// A record cut short at the end of the file means the file was cut: the run
// ends there. Elsewhere only that record is refused.
Converter::RecordOutcome Converter::refuse_cut_sem_record(const sem::Reader& reader) {
    std::string message = text::format_text("\r\nOnly %zu of the %zu lines found for %s ...", reader.line_count(),
                                            sem::record_line_count, record_name(reader).c_str());
    if (!reader.record_ends_file()) return refuse(message);
    end_for_cut_file(message);
}

std::optional<satellites::SatelliteIdentity> Converter::identity_from_svn(int prn, std::int64_t svn) {
    if (!satellite_table_ || satellites::find_xref(xref_table_, prn)) return std::nullopt;
    // The table names a GPS satellite "G" and its SVN in three digits.
    auto satellite = satellite_table_->by_svn(text::format_text("G%03lld", static_cast<long long>(svn)));
    if (satellite && satellite->catalogue_number > 0)
        return satellites::SatelliteIdentity{satellite->catalogue_number, satellite->cospar_id, 'U'};
    console::set_text_colour(console::yellow);
    console::console_printf("\r\nSVN %02lld of PRN %02d is not in the satellite table (%s): it keeps its PRN",
                            static_cast<long long>(svn), prn, satellite_table_->release().c_str());
    console::set_text_colour(console::magenta);
    return std::nullopt;
}

} // namespace kelbrin
