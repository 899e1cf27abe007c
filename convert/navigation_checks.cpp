#include "convert/navigation_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace convert {
namespace {

constexpr double seconds_per_day = 86400.0;

double length(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "line 12: GLONASS FDMA record of R05 set aside: why", a log's
// "byte ...: GLONASS FDMA ephemeris of R05 set aside: why".
std::string set_aside_line(const gnss::Ephemeris& e, const std::string& why) {
    char slot[16];
    std::snprintf(slot, sizeof slot, "R%02d", e.prn);
    return e.place.text() + ": " + e.kind + (e.place.in_log() ? " ephemeris of " : " record of ") + slot +
           " set aside: " + why;
}

} // namespace

std::optional<std::string> glonass_value_problem(const gnss::GlonassEphemeris& e) {
    if (e.slot < 1 || e.slot > glonass_highest_slot)
        return "the slot " + std::to_string(e.slot) + " is outside 1..32";
    if (e.frequency_channel < glonass_lowest_channel || e.frequency_channel > glonass_highest_channel)
        return "the frequency channel " + std::to_string(e.frequency_channel) + " is outside -7..+13";
    double radius = length(e.position_km);
    if (!(radius >= glonass_lowest_radius_km))
        return "the position lies inside the Earth (" + formatted("%.1f", radius) + " km from its centre)";
    if (!(radius <= glonass_highest_radius_km))
        return "the position lies beyond 30 000 km (" + formatted("%.1f", radius) + " km from the Earth's centre)";
    double speed = length(e.velocity_km_per_s);
    if (!(speed <= glonass_highest_speed_km_per_s))
        return "the velocity " + formatted("%.3f", speed) + " km/s is above 8 km/s";
    double acceleration = length(e.acceleration_km_per_s2);
    if (!(acceleration <= glonass_highest_acceleration_km_per_s2))
        return "the lunisolar acceleration " + formatted("%.3g", acceleration) + " km/s^2 is above 1e-5 km/s^2";
    return std::nullopt;
}

FileDays file_days(std::vector<double> epochs, std::optional<double> anchor) {
    if (anchor) epochs.push_back(*anchor);
    if (epochs.empty()) return {};
    std::sort(epochs.begin(), epochs.end());
    std::set<long> dates;
    for (double t : epochs) dates.insert(static_cast<long>(std::floor(t / seconds_per_day)));
    long median = static_cast<long>(std::floor((anchor ? *anchor : epochs[epochs.size() / 2]) / seconds_per_day));
    long first = median, last = median;
    while (dates.count(first - 1)) --first;
    while (dates.count(last + 1)) ++last;
    return {first * seconds_per_day, (last + 1) * seconds_per_day};
}

CheckedNavigation check_navigation_data(gnss::NavigationData& data) {
    CheckedNavigation checked;
    std::vector<gnss::Ephemeris> passed;
    // Each GLONASS record's values alone, in the source's order.
    std::vector<bool> glonass;
    for (gnss::Ephemeris& e : data.ephemerides) {
        const auto* g = std::get_if<gnss::GlonassEphemeris>(&e.broadcast.orbit);
        if (g)
            if (auto problem = glonass_value_problem(*g)) {
                checked.set_aside.push_back(set_aside_line(e, *problem));
                continue;
            }
        glonass.push_back(g != nullptr);
        passed.push_back(std::move(e));
    }
    // Then their dates against the source's days: a wrong date would move
    // the whole orbit.
    if (std::find(glonass.begin(), glonass.end(), true) != glonass.end()) {
        FileDays days = file_days(data.record_epochs_s, data.receiver_utc_seconds);
        std::vector<gnss::Ephemeris> dated;
        for (std::size_t i = 0; i < passed.size(); ++i) {
            if (glonass[i]) {
                const auto& g = std::get<gnss::GlonassEphemeris>(passed[i].broadcast.orbit);
                if (!days.holds(g.reference_utc_seconds)) {
                    const char* source = passed[i].place.in_log() ? "log's" : "file's";
                    checked.set_aside.push_back(
                        set_aside_line(passed[i], std::string("its epoch lies outside the ") + source + " days"));
                    continue;
                }
            }
            dated.push_back(std::move(passed[i]));
        }
        passed = std::move(dated);
    }
    CheckedEphemerides ephemerides = check_ephemerides(passed);
    checked.left_out = std::move(ephemerides.left_out);
    data.ephemerides = std::move(ephemerides.kept);
    return checked;
}

} // namespace convert
