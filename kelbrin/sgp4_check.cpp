#include "kelbrin/sgp4_check.h"

#include "orbit/sgp4.h"
#include "orbit/two_line_elements.h"

#include <variant>

namespace kelbrin {

std::optional<std::string> sgp4_refusal(std::string_view lines) {
    std::size_t first = lines.find('\n');
    std::size_t second = first == std::string_view::npos ? first : lines.find('\n', first + 1);
    if (second == std::string_view::npos) return "no element lines";
    auto read = orbit::read_two_line_elements(lines.substr(first + 1, second - first - 1), lines.substr(second + 1));
    if (const auto* error = std::get_if<orbit::TleReadError>(&read)) return "unreadable: " + error->message();

    const orbit::Sgp4 propagator(std::get<orbit::TwoLineElements>(read));
    constexpr double minutes_per_day = 1440;
    // The epoch first, then outwards a day at a time.
    for (int day = 0; day <= checked_days_around_epoch; ++day) {
        for (int side : {-1, 1}) {
            if (day == 0 && side > 0) continue;
            int days = side * day;
            orbit::Sgp4Error error = propagator.at(days * minutes_per_day).error;
            if (error == orbit::Sgp4Error::none) continue;
            std::string reason = orbit::sgp4_error_text(error);
            if (days != 0) reason += (days < 0 ? " at epoch " : " at epoch +") + std::to_string(days) + " d";
            return reason;
        }
    }
    return std::nullopt;
}

} // namespace kelbrin
