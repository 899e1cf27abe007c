// The almanac reader as the converter's record loop drives it: the record
// scanner looks for each keyword in turn, the values are read by the number
// reading rules and converted. Properties: each value text follows the colon
// after its keyword in the current line, the loop ends, and an accepted
// record has finite elements.
#include "fuzz/fuzz_support.h"
#include "kelbrin/record_conversion.h"
#include "yuma/find_text.h"
#include "yuma/number_text.h"
#include "yuma/scanner.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

constexpr const char* keywords[] = {"Eccentricity:", "Time of App", "Orbital Incl", "SQRT(A)",
                                    "Right Ascen at", "Argument of Perig", "Mean Anom", "week"};

// The keyword was found: the value follows the first colon after it.
void check_found(const yuma::RecordScanner& scanner, std::string_view keyword) {
    std::string_view line = scanner.current_line();
    std::string_view value = scanner.value_text();
    auto at = yuma::find_text(line, keyword);
    if (!at) fuzz::property_failed("keyword not in the current line");
    auto colon = yuma::find_text(line.substr(*at), ":");
    if (!colon || *at + *colon + 1 != line.size() - value.size() || line.substr(line.size() - value.size()) != value)
        fuzz::property_failed("value text is not the rest of the line after the colon");
}

bool finite_set(const kelbrin::ElementSet& s) {
    return std::isfinite(s.epoch_day) && std::isfinite(s.inclination) && std::isfinite(s.right_ascension) &&
           std::isfinite(s.eccentricity_e7) && std::isfinite(s.argument_of_perigee) &&
           std::isfinite(s.mean_anomaly) && std::isfinite(s.mean_motion);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::write_file("YUMA62.TXT", std::string_view(reinterpret_cast<const char*>(data), size));
    yuma::DosTextReader file;
    if (!file.open("YUMA62.TXT")) fuzz::property_failed("almanac not opened");
    yuma::RecordScanner scanner(file);

    // Every pass of the loop takes a record, and a record needs a line at
    // least: more passes than bytes means the loop stands still.
    for (std::size_t pass = 0;; ++pass) {
        if (pass > size + 1) fuzz::property_failed("the record loop does not end");
        if (scanner.find_keyword("ID:") != yuma::ScanResult::found) return 0;
        check_found(scanner, "ID:");
        scanner.begin_record();
        kelbrin::RecordValues values;
        values.prn = static_cast<std::int16_t>(yuma::read_integer(scanner.value_text()));
        double* reals[] = {&values.eccentricity, &values.time_of_applicability, &values.inclination,
                           &values.sqrt_a, &values.right_ascension_at_toa, &values.argument_of_perigee,
                           &values.mean_anomaly};
        for (int k = 0; k < 8; ++k) {
            if (scanner.find_keyword(keywords[k]) != yuma::ScanResult::found) return 0;
            check_found(scanner, keywords[k]);
            if (k < 7) *reals[k] = yuma::read_real(scanner.value_text());
            else values.week = static_cast<std::int32_t>(yuma::read_integer(scanner.value_text()));
        }
        kelbrin::Conversion conversion = kelbrin::convert_values(values, 2024, kelbrin::OffsetSetting{});
        if (conversion.problem == kelbrin::ConversionProblem::none && !finite_set(conversion.set))
            fuzz::property_failed("an accepted record with a value that is not finite");
    }
}
