// The SEM almanac reader as the converter drives it: the header, then record
// after record, each record's fields parsed and its values checked as a YUMA
// record's. Properties: a text the reader takes a header from is one the
// recogniser takes for SEM (when the header lies within its head), the loop
// ends, a whole record has eight lines none of them blank (a line passed
// over for its length stands empty and is named), a record cut short has
// fewer, each field parsed is a number with nothing but blanks around it,
// and accepted values convert to a finite set with its epoch day within its
// year.
#include "convert/record_conversion.h"
#include "convert/sem_values.h"
#include "fuzz/fuzz_support.h"
#include "sem/sem_reader.h"
#include "sem/sem_text.h"
#include "text/line_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// A number as strtod reads it, with nothing but blanks around it.
bool number_with_blanks(const std::string& text) {
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    char* end = nullptr;
    std::strtod(start, &end);
    if (end == start) return false;
    for (const char* p = end; *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

bool finite_set(const tle::ElementSet& s) {
    return std::isfinite(s.epoch_day) && std::isfinite(s.inclination_deg) && std::isfinite(s.right_ascension_deg) &&
           std::isfinite(s.eccentricity) && std::isfinite(s.argument_of_perigee_deg) &&
           std::isfinite(s.mean_anomaly_deg) && std::isfinite(s.mean_motion_rev_per_day);
}

void check_record(const sem::Reader& reader) {
    auto lines = reader.lines();
    for (std::size_t k = 0; k < sem::record_line_count; ++k)
        if (blank(lines[k]) && reader.long_line_number() == 0) fuzz::property_failed("a blank line inside a record");
    sem::FieldTexts texts = sem::split_record(lines);
    sem::Record record;
    auto bad = sem::parse_record(texts, record);
    std::size_t parsed = bad ? static_cast<std::size_t>(*bad) : sem::field_count;
    for (std::size_t f = 0; f < parsed; ++f)
        if (!number_with_blanks(texts[f])) fuzz::property_failed("a field taken that is no number with blanks around it");
    if (bad) return;
    convert::RecordValues values;
    if (convert::sem_record_values(reader.header(), record, values)) return;
    convert::Conversion conversion = convert::convert_values(values, 2024, time_scale::OffsetSetting{});
    if (conversion.problem != convert::ConversionProblem::none) return;
    if (!finite_set(conversion.set)) fuzz::property_failed("accepted values that make a set that is not finite");
    if (!(conversion.set.epoch_day >= 1.0 && conversion.set.epoch_day < 367.0))
        fuzz::property_failed("an epoch day outside its year");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::write_file("current.al3", text);
    text::LineReader file;
    if (!file.open("current.al3")) fuzz::property_failed("almanac not opened");
    std::string head(file.head(sem::head_size));
    bool recognised = sem::looks_like_sem(head);
    sem::Reader reader(file);
    bool header = reader.read_header();
    // Two header lines within the head, with no CR or Ctrl-Z to tell the
    // two readings apart: the recogniser and the reader agree.
    std::size_t first = text.find('\n');
    std::size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
    bool plain_head = second != std::string_view::npos && second < sem::head_size &&
                      text.substr(0, second).find_first_of(std::string_view("\r\x1a\0", 3)) == std::string_view::npos;
    if (header && plain_head && !recognised) fuzz::property_failed("a header read from a text not recognised as SEM");
    if (!header) return 0;

    int begun = 0;
    for (;;) {
        sem::Reader::Next next = reader.next();
        if (next == sem::Reader::Next::end) break;
        if (reader.records_begun() != ++begun) fuzz::property_failed("records not counted one by one");
        if (begun > static_cast<int>(size) + 1) fuzz::property_failed("the record loop does not end");
        if (next == sem::Reader::Next::cut_short) {
            if (reader.line_count() >= sem::record_line_count) fuzz::property_failed("a whole record called cut");
            continue;
        }
        if (reader.line_count() != sem::record_line_count) fuzz::property_failed("a record without its eight lines");
        check_record(reader);
    }
    return 0;
}
