// The SP3 reader on any text: it either refuses the text with a reason that
// names a line, or gives positions with a system letter, a PRN from 1, a
// finite GPS time and finite coordinates none of which is zero, clocks only
// where they are values, as many epochs as it read.
#include "fuzz/fuzz_support.h"
#include "sp3/precise_orbit.h"
#include "text/compressed_text.h"

#include <cmath>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto lines = text::split_lines(text);
    if (std::holds_alternative<std::string>(lines)) return 0;
    auto file = sp3::parse_precise_orbit(std::get<text::TextLines>(lines).lines);
    if (auto* why = std::get_if<std::string>(&file)) {
        if (why->rfind("line ", 0) != 0) fuzz::property_failed("a refusal without its line: " + *why);
        return 0;
    }
    const auto& orbit = std::get<sp3::PreciseOrbitFile>(file);
    if (!orbit.positions.empty() && orbit.epochs == 0) fuzz::property_failed("positions without an epoch");
    for (const gnss::PrecisePosition& p : orbit.positions) {
        if (p.system < 'A' || p.system > 'Z') fuzz::property_failed("no system letter");
        if (p.prn < 1) fuzz::property_failed("a PRN below 1");
        if (!std::isfinite(p.gps_seconds)) fuzz::property_failed("a time that is no number");
        for (double c : p.ecef_km)
            if (!std::isfinite(c) || c == 0) fuzz::property_failed("a coordinate that is no value");
        if (p.clock_us && !(std::fabs(*p.clock_us) < 999999)) fuzz::property_failed("a clock that is no value");
    }
    return 0;
}
