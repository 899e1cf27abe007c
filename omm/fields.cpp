#include "omm/fields.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace omm {

std::string number_text(double value) {
    if (value == 0) return "0";  // also for -0
    char text[400];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";  // not reached for finite values
    return std::string(text, end);
}

std::string epoch_text(int year, double epoch_day) {
    using namespace std::chrono;
    long long microseconds = std::llround((epoch_day - 1.0) * 86400e6);
    sys_days january_1 = sys_days(std::chrono::year(year) / January / 1);
    long long day_count = microseconds / 86400000000LL;
    long long of_day = microseconds % 86400000000LL;
    if (of_day < 0) {
        of_day += 86400000000LL;
        --day_count;
    }
    year_month_day date(january_1 + days(day_count));
    long long seconds = of_day / 1000000;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%06lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), seconds / 3600,
                  seconds / 60 % 60, seconds % 60, of_day % 1000000);
    return text;
}

std::vector<Field> catalogue_fields(const tle::ElementSet& s) {
    return {
        {"OBJECT_NAME", s.name, true},
        {"OBJECT_ID", tle::cospar_id_of_designator(s.international_designator), true},
        {"EPOCH", epoch_text(s.epoch_year, s.epoch_day), true},
        {"MEAN_MOTION", number_text(s.mean_motion_rev_per_day)},
        {"ECCENTRICITY", number_text(s.eccentricity)},
        {"INCLINATION", number_text(s.inclination_deg)},
        {"RA_OF_ASC_NODE", number_text(s.right_ascension_deg)},
        {"ARG_OF_PERICENTER", number_text(s.argument_of_perigee_deg)},
        {"MEAN_ANOMALY", number_text(s.mean_anomaly_deg)},
        {"EPHEMERIS_TYPE", std::to_string(s.ephemeris_type)},
        {"CLASSIFICATION_TYPE", std::string(1, s.classification), true},
        {"NORAD_CAT_ID", std::to_string(s.catalogue_number)},
        {"ELEMENT_SET_NO", std::to_string(s.element_set_number)},
        {"REV_AT_EPOCH", std::to_string(s.revolution_number)},
        {"BSTAR", number_text(s.bstar_per_earth_radius)},
        {"MEAN_MOTION_DOT", number_text(s.mean_motion_dot_rev_per_day2)},
        {"MEAN_MOTION_DDOT", number_text(s.mean_motion_ddot_rev_per_day3)},
    };
}

const std::string& field_text(const std::vector<Field>& fields, std::string_view name) {
    for (const Field& f : fields)
        if (f.name == name) return f.text;
    throw std::logic_error("no OMM field " + std::string(name));
}

} // namespace omm
