#include "yuma/record_fields.h"

#include "text/number_text.h"

#include <cstdint>
#include <limits>

namespace yuma {
namespace {

// The value behind the keyword, or nothing when the keyword is not found.
std::optional<std::string_view> value_of(RecordScanner& scanner, const char* keyword) {
    if (scanner.find_keyword(keyword) != ScanResult::found) return std::nullopt;
    return scanner.value_text();
}

bool read_short(std::string_view text, std::int16_t& field) {
    auto value = text::parse_integer_value(text);
    if (!value || *value < std::numeric_limits<std::int16_t>::min() ||
        *value > std::numeric_limits<std::int16_t>::max())
        return false;
    field = static_cast<std::int16_t>(*value);
    return true;
}

bool read_double(std::string_view text, double& field) {
    auto value = text::parse_real_value(text);
    if (!value) return false;
    field = *value;
    return true;
}

} // namespace

std::optional<AlmanacRecord> read_almanac_record(RecordScanner& scanner) {
    AlmanacRecord r;
    std::int16_t* const shorts[] = {&r.prn, &r.health};
    double* const reals[] = {&r.eccentricity,  &r.time_of_applicability, &r.inclination,
                             &r.rate_of_right_ascension, &r.sqrt_a, &r.right_ascension_at_toa,
                             &r.argument_of_perigee, &r.mean_anomaly, &r.af0, &r.af1};
    std::size_t k = 0;
    for (std::int16_t* field : shorts) {
        auto text = value_of(scanner, field_keywords[k++]);
        if (!text || !read_short(*text, *field)) return std::nullopt;
    }
    for (double* field : reals) {
        auto text = value_of(scanner, field_keywords[k++]);
        if (!text || !read_double(*text, *field)) return std::nullopt;
    }
    auto week = value_of(scanner, field_keywords[k]);
    if (!week || !read_short(*week, r.week)) return std::nullopt;
    return r;
}

} // namespace yuma
