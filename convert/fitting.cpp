/*
 * Turns one almanac record into a fit: its values and the conversion's week and time of
 * applicability become almanac elements, those feed a plan that starts from the plain set, and the
 * fitted elements are copied back into a set the writer can print.
 */
#include "convert/fitting.h"

#include "convert/fit_and_check.h"
#include "text/number_text.h"
#include "tle/write.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace convert {

// An angle that the writer's four decimals do not round up to 360.
static double written_angle(double degrees) { return degrees >= 359.99995 ? 0.0 : degrees; }

tle::ElementSet with_elements(tle::ElementSet set, const tle::ElementSet& elements) {
    set.inclination_deg = elements.inclination_deg;
    // Angles from 359.99995 up would print as 360.0000 at four decimals, so they become 0; for
    // example, 359.99997 is written as 0.
    set.right_ascension_deg = written_angle(elements.right_ascension_deg);
    set.eccentricity = eccentricity_as_carried(elements.eccentricity);
    set.argument_of_perigee_deg = written_angle(elements.argument_of_perigee_deg);
    set.mean_anomaly_deg = written_angle(elements.mean_anomaly_deg);
    set.mean_motion_rev_per_day = elements.mean_motion_rev_per_day;
    return set;
}

// Skips leading space, then needs a digit after an optional sign and an optional point, so "-3"
// and ".5" read but "n/a" or a lone "." give nothing; a non-finite value also gives nothing.
std::optional<double> rate_value(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view t = *text;
    std::size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i < t.size() && t[i] == '.') ++i;
    if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    double value = text::read_real(t);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

orbit::AlmanacElements almanac_elements(const RecordValues& values, const Conversion& conversion) {
    orbit::AlmanacElements a;
    a.eccentricity = values.eccentricity;
    a.time_of_applicability_s = conversion.toa_seconds;
    a.inclination_rad = values.inclination;
    // Zero here is never fitted: choose_element_set returns the plain set first when the rate is
    // missing.
    a.rate_of_right_ascension_rad_per_s = values.rate_of_right_ascension.value_or(0);
    a.sqrt_a_m = values.sqrt_a;
    a.right_ascension_at_week_rad = values.right_ascension_at_toa;
    a.argument_of_perigee_rad = values.argument_of_perigee;
    a.mean_anomaly_rad = values.mean_anomaly;
    a.full_gps_week = conversion.full_week;
    return a;
}

convert::Outcome choose_element_set(const RecordValues& values, const Conversion& conversion, const tle::ElementSet& plain) {
    if (!values.rate_of_right_ascension) return convert::Outcome::plain(plain, "no Rate of Right Ascen value");
    convert::FitPlan plan;
    plan.start = convert::Start::plain_set;
    plan.start_set = plain;
    // Captures values and conversion by reference, which holds because the plan is used only
    // within the fit_and_check call below.
    plan.tracks_of = [&](const tle::ElementSet& start) {
        orbit::AlmanacTrack track = orbit::almanac_track(almanac_elements(values, conversion), conversion.gps_utc_offset,
                                                         conversion.ut1_utc, start, 3 * 1440, 20,
                                                         conversion.fit_days * 1440.0);
        // The same track serves both fit and check, so the fitted set is measured on the samples
        // it was fitted to.
        return convert::Tracks{track, track, std::nullopt};
    };
    return convert::fit_and_check(plan);
}

} // namespace convert
