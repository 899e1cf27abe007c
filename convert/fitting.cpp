#include "convert/fitting.h"

#include "kelbrin/tle_writer.h"
#include "convert/fit_and_check.h"
#include "text/number_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace convert {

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
    a.time_of_applicability_s = conversion.set.toa_seconds;
    a.inclination_rad = values.inclination;
    a.rate_of_right_ascension_rad_per_s = values.rate_of_right_ascension.value_or(0);
    a.sqrt_a_m = values.sqrt_a;
    a.right_ascension_at_week_rad = values.right_ascension_at_toa;
    a.argument_of_perigee_rad = values.argument_of_perigee;
    a.mean_anomaly_rad = values.mean_anomaly;
    a.full_gps_week = conversion.set.week;
    return a;
}

convert::Outcome choose_element_set(const RecordValues& values, const Conversion& conversion, const satellites::XrefTable& xref) {
    if (!values.rate_of_right_ascension) return convert::Outcome::plain(conversion.set, "no Rate of Right Ascen value");
    convert::FitPlan plan;
    plan.start = convert::Start::plain_set;
    plan.start_set = conversion.set;
    plan.lines_of = [&xref](const kelbrin::ElementSet& set) { return kelbrin::element_set_lines(set, xref); };
    plan.tracks_of = [&](const orbit::TwoLineElements& start) {
        orbit::AlmanacTrack track = orbit::almanac_track(almanac_elements(values, conversion), conversion.gps_utc_offset, start);
        return convert::Tracks{track, track, std::nullopt};
    };
    return convert::fit_and_check(plan);
}

} // namespace convert
