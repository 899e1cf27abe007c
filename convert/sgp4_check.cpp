#include "convert/sgp4_check.h"

#include "orbit/sgp4.h"
#include "orbit/wgs72.h"
#include "tle/read.h"

#include <cmath>
#include <cstdio>
#include <variant>

namespace convert {
namespace {

constexpr double minutes_per_day = 1440;

// The mean perigee radius in Earth radii: the semi-major axis from the mean
// motion by Kepler's third law (WGS-72, as the model reads it).
double perigee_radius_earth_radii(const tle::ElementSet& elements) {
    double radians_per_minute = elements.mean_motion_rev_per_day * orbit::wgs72::two_pi / minutes_per_day;
    if (!(radians_per_minute > 0)) return 0;
    double a = std::cbrt(orbit::wgs72::xke * orbit::wgs72::xke / (radians_per_minute * radians_per_minute));
    return a * (1 - elements.eccentricity);
}

std::string at_minutes(double minutes) {
    char text[32];
    std::snprintf(text, sizeof text, " at epoch %+.3f d", minutes / minutes_per_day);
    return text;
}

} // namespace

std::optional<std::string> sgp4_refusal(std::string_view lines) {
    tle::ReadResult read = tle::read_three_lines(lines);
    if (const auto* error = std::get_if<tle::ReadError>(&read))
        return error->line == 0 ? error->reason : "unreadable: " + error->message();

    const auto& elements = std::get<tle::ElementSet>(read);
    const orbit::Sgp4 propagator(elements);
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
    // A low perigee can dip below the model's limits between the whole days:
    // such a set is followed minute by minute over the same span.
    if (perigee_radius_earth_radii(elements) >= low_perigee_earth_radii) return std::nullopt;
    constexpr int last_minute = checked_days_around_epoch * static_cast<int>(minutes_per_day);
    for (int minute = -last_minute; minute <= last_minute; minute += dense_step_minutes) {
        orbit::Sgp4Error error = propagator.at(minute).error;
        if (error != orbit::Sgp4Error::none) return orbit::sgp4_error_text(error) + at_minutes(minute);
    }
    return std::nullopt;
}

} // namespace convert
