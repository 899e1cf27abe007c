// The almanac reader as the converter's record loop drives it: the record
// scanner moves from record to record and looks for each keyword in turn
// within the record, the values are read and checked, and the accepted ones
// converted. Properties: each value text follows the colon after its keyword
// in the current line, the loop ends, an accepted record's value texts are
// each a number with nothing but blanks after it, and an accepted record has
// finite elements and an epoch day within its year (1.0 to before the day
// after December 31).
#include "convert/record_conversion.h"
#include "fuzz/fuzz_support.h"
#include "convert/record_values.h"
#include "text/find_text.h"
#include "text/line_reader.h"
#include "yuma/scanner.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The keyword was found: the value follows the first colon after it.
void check_found(const yuma::RecordScanner& scanner, std::string_view keyword) {
    std::string_view line = scanner.current_line();
    std::string_view value = scanner.value_text();
    auto at = text::find_text(line, keyword);
    if (!at) fuzz::property_failed("keyword not in the current line");
    auto colon = text::find_text(line.substr(*at), ":");
    if (!colon || *at + *colon + 1 != line.size() - value.size() || line.substr(line.size() - value.size()) != value)
        fuzz::property_failed("value text is not the rest of the line after the colon");
}

// A number as strtod reads it, followed by nothing but blanks.
bool number_and_blanks(std::string_view text) {
    std::string copy(text);
    char* end = nullptr;
    std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return false;
    for (const char* p = end; *p != '\0'; ++p)
        if (*p != ' ' && (*p < '\t' || *p > '\r')) return false;
    return true;
}

bool finite_set(const tle::ElementSet& s) {
    return std::isfinite(s.epoch_day) && std::isfinite(s.inclination_deg) && std::isfinite(s.right_ascension_deg) &&
           std::isfinite(s.eccentricity) && std::isfinite(s.argument_of_perigee_deg) &&
           std::isfinite(s.mean_anomaly_deg) && std::isfinite(s.mean_motion_rev_per_day);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::write_file("YUMA62.TXT", std::string_view(reinterpret_cast<const char*>(data), size));
    text::LineReader file;
    if (!file.open("YUMA62.TXT")) fuzz::property_failed("almanac not opened");
    yuma::RecordScanner scanner(file);

    // Every record holds a line at least: more records than bytes means the
    // loop stands still.
    for (std::size_t pass = 0; scanner.next_record(); ++pass) {
        if (pass > size + 1) fuzz::property_failed("the record loop does not end");
        convert::RecordLines lines;
        bool complete = true;
        for (std::size_t k = 0; k < convert::record_keywords.size() && complete; ++k) {
            if (scanner.find_keyword(convert::record_keywords[k]) != yuma::ScanResult::found) {
                complete = false;
                break;
            }
            check_found(scanner, convert::record_keywords[k]);
            lines[k].value_text = scanner.value_text();
            lines[k].holds_nul = scanner.current_line().find('\0') != std::string_view::npos;
        }
        if (!complete) continue;
        convert::RecordValues values;
        if (convert::read_record_values(lines, values)) continue;
        for (const convert::ValueLine& line : lines)
            if (!number_and_blanks(line.value_text)) fuzz::property_failed("a value with more than blanks after it");
        convert::Conversion conversion = convert::convert_values(values, 2024, time_scale::OffsetSetting{});
        if (conversion.problem != convert::ConversionProblem::none) continue;
        if (!finite_set(conversion.set)) fuzz::property_failed("an accepted record with a value that is not finite");
        if (!(conversion.set.epoch_day >= 1.0 && conversion.set.epoch_day < 367.0))
            fuzz::property_failed("an epoch day outside its year");
    }
    return 0;
}
