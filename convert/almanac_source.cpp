#include "convert/almanac_source.h"

#include "convert/fitting.h"
#include "convert/record_values.h"
#include "convert/sem_values.h"
#include "sem/sem_reader.h"
#include "text/number_text.h"
#include "yuma/scanner.h"

#include <string_view>

namespace convert {
namespace {



SourceItem problem(std::string message) { return SourceItem::of(SourceItem::Kind::problem, std::move(message)); }
SourceItem cut(std::string message) { return SourceItem::of(SourceItem::Kind::cut, std::move(message)); }
SourceItem of_kind(SourceItem::Kind kind) { return SourceItem::of(kind); }

class YumaSource : public AlmanacSource {
public:
    explicit YumaSource(text::LineReader& file) : file_(file), scanner_(file) {}

    SourceItem next() override {
        // A failed read ends the records as the file's end would: it is
        // caught before the record it cut is converted.
        bool more = scanner_.next_record();
        if (file_.error_number() != 0) return of_kind(SourceItem::Kind::read_error);
        return more ? record() : of_kind(SourceItem::Kind::end);
    }
    bool any_record() const override { return scanner_.any_record(); }

private:
    SourceItem record() {
        RecordLines lines;
        std::optional<std::string> rate_text;
        for (std::size_t k = 0; k < record_keywords.size(); ++k) {
            if (k == sqrt_a_keyword) rate_text = scanner_.find_keyword_before("Rate of Right Ascen", "SQRT(A)");
            switch (scanner_.find_keyword(record_keywords[k])) {
            case yuma::ScanResult::found:
                lines[k].value_text = scanner_.value_text();
                lines[k].holds_nul =
                    scanner_.record_holds_nul() && scanner_.current_line().find('\0') != std::string_view::npos;
                break;
            case yuma::ScanResult::missing_colon:
                return SourceItem::of(SourceItem::Kind::corrupted, std::string(record_keywords[k]));
            case yuma::ScanResult::not_in_record:
                return missing_keyword(record_keywords[k], prn_for_messages(lines[id_keyword].value_text));
            }
        }
        long long prn = prn_for_messages(lines[id_keyword].value_text);
        if (long line = scanner_.long_line_number())
            return problem(text::format_text("\r\nLine %ld is longer than %zu bytes: no element set for PRN %lld ...", line,
                                             text::line_limit, prn));
        SourceItem item = SourceItem::of(SourceItem::Kind::candidate);
        AlmanacCandidate& c = item.candidate;
        if (auto bad = read_record_values(lines, c.values))
            return problem(bad_value(*bad, value_for_messages(lines[*bad].value_text), prn));
        c.values.rate_of_right_ascension = rate_value(rate_text);
        c.name = text::format_text("PRN %lld", prn);
        c.bad_sqrt_a = bad_value(sqrt_a_keyword, value_for_messages(lines[sqrt_a_keyword].value_text), prn);
        c.bad_week = bad_value(week_keyword, value_for_messages(lines[week_keyword].value_text), prn);
        return item;
    }

    static std::string bad_value(std::size_t keyword, const std::string& text, long long prn) {
        return text::format_text("\r\nBAD < %s > value %s for PRN %lld ...", record_keywords[keyword], text.c_str(), prn);
    }

    // A keyword missing from a record that ends the file, with no "week"
    // line left, means the file was cut. Elsewhere only that record is
    // refused.
    SourceItem missing_keyword(std::string_view keyword, long long prn) const {
        std::string message =
            text::format_text("\r\nNO < %s > keyword found for PRN %lld ...", std::string(keyword).c_str(), prn);
        if (!scanner_.record_ends_file() || scanner_.holds_keyword("week")) return problem(message);
        return cut(message);
    }

    text::LineReader& file_;
    yuma::RecordScanner scanner_;
};

// Messages name a SEM record by its place in the file and its PRN.
class SemSource : public AlmanacSource {
public:
    explicit SemSource(text::LineReader& file) : file_(file), reader_(file) {}

    SourceItem next() override {
        if (!header_read_) {
            header_read_ = true;
            bool read = reader_.read_header();
            if (file_.error_number() != 0) return of_kind(SourceItem::Kind::read_error);
            if (!read) return cut("\r\nThe SEM header lines cannot be read ...");
        }
        sem::Reader::Next next = reader_.next();
        if (file_.error_number() != 0) return of_kind(SourceItem::Kind::read_error);
        switch (next) {
        case sem::Reader::Next::end: return of_kind(SourceItem::Kind::end);
        case sem::Reader::Next::cut_short: return cut_record();
        case sem::Reader::Next::record: break;
        }
        return record();
    }
    bool any_record() const override { return true; }
    std::optional<std::string> cut_at_end() const override {
        std::int64_t announced = reader_.header().record_count;
        if (reader_.records_begun() >= announced) return std::nullopt;
        return text::format_text("\r\nThe file ends after %d of the %lld records its first line announces ...",
                                 reader_.records_begun(), static_cast<long long>(announced));
    }
    std::optional<std::string> note_after_summary() const override {
        std::int64_t announced = reader_.header().record_count;
        if (reader_.records_begun() <= announced) return std::nullopt;
        return text::format_text("The file holds %d records; its first line announces %lld.\r\n", reader_.records_begun(),
                                 static_cast<long long>(announced));
    }

private:
    // "record 5 (PRN 07)", or "record 5" when its PRN line holds no number.
    std::string record_name() const {
        std::string name = text::format_text("record %d", reader_.records_begun());
        if (auto prn = sem::whole_number(reader_.lines()[0]))
            name += text::format_text(" (PRN %02lld)", static_cast<long long>(*prn));
        return name;
    }

    // The name and text of what record_keywords[keyword] stands for in a
    // SEM file: a field of the record, or the week or time of applicability
    // of the header.
    std::string bad_value(const sem::FieldTexts& texts, std::size_t keyword) const {
        auto shown = [&](std::string_view name, std::string_view text) {
            return text::format_text("\r\nBAD < %s > value %s for %s ...", std::string(name).c_str(),
                                     value_for_messages(text, std::string::npos).c_str(), record_name().c_str());
        };
        auto field = [&](sem::Field f) { return shown(sem::field_name(f), texts[static_cast<std::size_t>(f)]); };
        const sem::Header& header = reader_.header();
        switch (keyword) {
        case id_keyword: return field(sem::Field::prn);
        case 1: return field(sem::Field::eccentricity);
        case 2: return shown("Time of Applicability", header.time_of_applicability_text);
        case 3: return field(sem::Field::inclination_offset);
        case sqrt_a_keyword: return field(sem::Field::sqrt_a);
        case 5: return field(sem::Field::right_ascension);
        case 6: return field(sem::Field::argument_of_perigee);
        case 7: return field(sem::Field::mean_anomaly);
        default: return shown("Week", header.week_text);
        }
    }

    SourceItem record() const {
        sem::FieldTexts texts = sem::split_record(reader_.lines());
        if (long line = reader_.long_line_number())
            return problem(text::format_text("\r\nLine %ld is longer than %zu bytes: no element set for %s ...", line,
                                             text::line_limit, record_name().c_str()));
        sem::Record record;
        if (auto bad = parse_record(texts, record))
            return problem(text::format_text(
                "\r\nBAD < %s > value %s for %s ...", std::string(sem::field_name(*bad)).c_str(),
                value_for_messages(texts[static_cast<std::size_t>(*bad)], std::string::npos).c_str(),
                record_name().c_str()));
        SourceItem item = SourceItem::of(SourceItem::Kind::candidate);
        AlmanacCandidate& c = item.candidate;
        if (auto bad = sem_record_values(reader_.header(), record, c.values)) return problem(bad_value(texts, *bad));
        c.name = record_name();
        c.svn = record.svn;
        c.bad_sqrt_a = bad_value(texts, sqrt_a_keyword);
        c.bad_week = bad_value(texts, week_keyword);
        return item;
    }

    // A record cut short at the end of the file means the file was cut.
    // Elsewhere only that record is refused.
    SourceItem cut_record() const {
        std::string message = text::format_text("\r\nOnly %zu of the %zu lines found for %s ...", reader_.line_count(),
                                                sem::record_line_count, record_name().c_str());
        return reader_.record_ends_file() ? cut(message) : problem(message);
    }

    text::LineReader& file_;
    sem::Reader reader_;
    bool header_read_ = false;
};

} // namespace

std::unique_ptr<AlmanacSource> yuma_source(text::LineReader& file) { return std::make_unique<YumaSource>(file); }
std::unique_ptr<AlmanacSource> sem_source(text::LineReader& file) { return std::make_unique<SemSource>(file); }

} // namespace convert
