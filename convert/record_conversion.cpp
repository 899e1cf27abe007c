#include "convert/record_conversion.h"

#include "convert/plain_sidereal.h"
#include "gnss/constants.h"
#include "text/number_text.h"

#include <cmath>
#include <limits>

namespace convert {
namespace {

// m^1.5/s: the square root of GPS mu, stored as these digits (the plain
// sets' mean motion depends on them).
constexpr double sqrt_earth_gravity = 19964981.8432174;
static_assert(sqrt_earth_gravity * sqrt_earth_gravity - gnss::gps_gravity_m3_per_s2 < 1.0 &&
              sqrt_earth_gravity * sqrt_earth_gravity - gnss::gps_gravity_m3_per_s2 > -1.0);
constexpr double earth_rotation_degrees = 0.0041780742;  // degrees per second

double positive_degrees(double radians) {
    double degrees = radians_to_degrees(radians);
    return degrees < 0 ? degrees + 360 : degrees;
}

bool fits_32_bits(double value) {
    return std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0;
}

// Two-digit years 57..99 stand for 1957..1999 and 0..56 for 2000..2056 in
// the element set and in the sidereal angle; other years have no form there.
bool year_representable(std::int64_t year) { return year >= 1957 && year <= 2056; }

bool all_finite(const tle::ElementSet& s) {
    for (double v : {s.epoch_day, s.inclination_deg, s.right_ascension_deg, s.eccentricity,
                     s.argument_of_perigee_deg, s.mean_anomaly_deg, s.mean_motion_rev_per_day})
        if (!std::isfinite(v)) return false;
    return true;
}

// The name line of a set of a GPS almanac's PRN: "GPS PRN=05".
std::string gps_set_name(int prn) {
    std::string name = "GPS PRN=";
    text::append_zero_filled(name, prn, 2);
    return name;
}

} // namespace

void identify_by_prn(tle::ElementSet& set, int prn) {
    set.catalogue_number = prn;
    set.classification = 'U';
    set.international_designator = "00  0  0";
}

Conversion convert_values(const RecordValues& values, int clock_year, const time_scale::OffsetSetting& offset,
                          const time_scale::LeapSecondTable& leap_seconds, std::optional<std::int64_t> reference_week) {
    Conversion c;
    tle::ElementSet& s = c.set;
    s.name = gps_set_name(values.prn);
    identify_by_prn(s, values.prn);
    s.eccentricity = eccentricity_as_carried(values.eccentricity);
    s.inclination_deg = positive_degrees(values.inclination);
    s.mean_motion_rev_per_day =
        sqrt_earth_gravity / (values.sqrt_a * values.sqrt_a * values.sqrt_a) * 86400.0 / stored_two_pi;
    s.right_ascension_deg = positive_degrees(values.right_ascension_at_toa);
    s.argument_of_perigee_deg = positive_degrees(values.argument_of_perigee);
    s.mean_anomaly_deg = positive_degrees(values.mean_anomaly);
    c.week_as_read = values.week;

    if (values.sqrt_a == 0 || !std::isfinite(s.mean_motion_rev_per_day)) {
        c.problem = ConversionProblem::bad_sqrt_a;
        return c;
    }
    if (!fits_32_bits(values.time_of_applicability)) {
        c.problem = ConversionProblem::out_of_range;
        return c;
    }
    c.toa_seconds = static_cast<std::int32_t>(values.time_of_applicability);
    c.full_week = reference_week ? time_scale::resolve_week_near(values.week, *reference_week) : time_scale::resolve_week(values.week, clock_year);
    c.instant = time_scale::gps_instant(c.full_week, c.toa_seconds);
    c.listed_gps_utc_offset = time_scale::gps_minus_utc_at(leap_seconds, c.instant);
    c.gps_utc_offset = static_cast<double>(offset.from_model ? c.listed_gps_utc_offset : offset.seconds);
    // Year, day and the sidereal angle below all come from the epoch's UTC instant.
    time_scale::TleEpoch epoch = time_scale::utc_tle_epoch_of(c.instant, c.gps_utc_offset);
    if (!year_representable(time_scale::calendar_of(c.instant).year) || !year_representable(epoch.year)) {
        c.problem = ConversionProblem::out_of_range;
        return c;
    }
    s.epoch_year = static_cast<int>(epoch.year);
    s.epoch_day = epoch.epoch_day;

    double rotation = c.toa_seconds * earth_rotation_degrees;
    rotation = rotation / 360;
    rotation = rotation - std::floor(rotation);
    rotation = rotation * 360;
    s.right_ascension_deg = s.right_ascension_deg - rotation;
    if (s.right_ascension_deg < 0) s.right_ascension_deg += 360;
    s.right_ascension_deg = plain_sidereal_angle(epoch.epoch_year, s.epoch_day) + s.right_ascension_deg;
    if (s.right_ascension_deg > 360) s.right_ascension_deg -= 360;

    if (!all_finite(s)) c.problem = ConversionProblem::out_of_range;
    return c;
}

} // namespace convert
