#include "kelbrin/converter.h"

#include "console/console.h"
#include "kelbrin/epoch_report.h"
#include "kelbrin/fitting.h"
#include "kelbrin/record_conversion.h"
#include "yuma/number_text.h"

#include <cstdint>
#include <string>

namespace kelbrin {
namespace {

std::int16_t low_16_bits(std::int64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int32_t low_32_bits(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

bool Converter::find_keyword(std::string_view keyword) {
    switch (scanner_.find_keyword(keyword)) {
    case yuma::ScanResult::found: return true;
    case yuma::ScanResult::end_of_file: return false;
    case yuma::ScanResult::missing_colon: finish_run(1);
    }
    return false;
}

Converter::RecordOutcome Converter::convert_record() {
    scanner_.begin_record();
    RecordValues values;
    if (find_keyword("ID:")) values.prn = low_16_bits(yuma::read_integer(scanner_.value_text()));

    struct RealValue { const char* keyword; double RecordValues::*field; };
    static constexpr RealValue reals[] = {
        {"Eccentricity:", &RecordValues::eccentricity},
        {"Time of App", &RecordValues::time_of_applicability},
        {"Orbital Incl", &RecordValues::inclination},
        {"SQRT(A)", &RecordValues::sqrt_a},
        {"Right Ascen at", &RecordValues::right_ascension_at_toa},
        {"Argument of Perig", &RecordValues::argument_of_perigee},
        {"Mean Anom", &RecordValues::mean_anomaly},
    };
    for (const RealValue& real : reals) {
        if (real.field == &RecordValues::sqrt_a)
            values.rate_of_right_ascension = rate_value(scanner_.find_keyword_before("Rate of Right Ascen", "SQRT(A)"));
        if (!find_keyword(real.keyword)) report_missing_keyword(real.keyword, values.prn);
        values.*real.field = yuma::read_real(scanner_.value_text());
    }
    if (!find_keyword("week")) report_missing_keyword("week", values.prn);
    values.week = low_32_bits(yuma::read_integer(scanner_.value_text()));

    Conversion conversion = convert_values(values, clock_year_, offset_, leap_seconds_);
    if (conversion.problem != ConversionProblem::none) {
        report_refused_record(conversion.problem == ConversionProblem::bad_sqrt_a, values.prn);
        return RecordOutcome::refused;
    }
    if (first_report_pending_) {
        print_epoch_report(conversion, clock_year_);
        if (!offset_.from_model) print_offset_disagreement(conversion);
        first_report_pending_ = false;
    }
    element_set_ = fit_ ? fit_run_.fitted_or_plain(values, conversion, xref_table_) : conversion.set;
    return RecordOutcome::converted;
}

void Converter::report_missing_keyword(std::string_view keyword, int prn) {
    console::set_text_colour(console::red);
    console::bell();
    console::console_printf("\r\nNO < %s > keyword found for PRN %d ...", std::string(keyword).c_str(), prn);
    console::console_write("\r\n\r\nOutput data INVALID !!!");
    console::set_text_colour(console::white);
    finish_run(1);
}

void Converter::report_refused_record(bool bad_sqrt_a, int prn) {
    refused_any_ = true;
    console::set_text_colour(console::red);
    console::bell();
    if (bad_sqrt_a)
        console::console_printf("\r\nBad < SQRT(A) > value for PRN %d, no element set written ...", prn);
    else
        console::console_printf("\r\nValue out of range for PRN %d, no element set written ...", prn);
    console::set_text_colour(console::magenta);
}

} // namespace kelbrin
