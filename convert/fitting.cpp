#include "convert/fitting.h"

#include "console/console.h"
#include "kelbrin/tle_writer.h"
#include "orbit/fit.h"
#include "text/number_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <variant>

namespace convert {
namespace {

// Line 1 and line 2 of a satellite's written set (its name line dropped).
std::variant<orbit::TwoLineElements, orbit::TleReadError> read_back(const kelbrin::ElementSet& set, const satellites::XrefTable& xref) {
    std::string lines = kelbrin::element_set_lines(set, xref);
    std::size_t first = lines.find('\n');
    std::size_t second = lines.find('\n', first + 1);
    return orbit::read_two_line_elements(std::string_view(lines).substr(first + 1, second - first),
                                         std::string_view(lines).substr(second + 1));
}

} // namespace

// An angle that the writer's four decimals do not round up to 360.
static double written_angle(double degrees) { return degrees >= 359.99995 ? 0.0 : degrees; }

kelbrin::ElementSet with_elements(kelbrin::ElementSet set, const orbit::TwoLineElements& elements) {
    set.inclination = elements.inclination_deg;
    set.right_ascension = written_angle(elements.right_ascension_deg);
    set.eccentricity_e7 = elements.eccentricity * 10000000.0;
    set.argument_of_perigee = written_angle(elements.argument_of_perigee_deg);
    set.mean_anomaly = written_angle(elements.mean_anomaly_deg);
    set.mean_motion = elements.mean_motion_rev_per_day;
    return set;
}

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

SetChoice choose_element_set(const RecordValues& values, const Conversion& conversion, const satellites::XrefTable& xref) {
    SetChoice choice;
    choice.set = conversion.set;
    if (!values.rate_of_right_ascension) {
        choice.reason = PlainReason::no_rate;
        return choice;
    }
    auto plain_read = read_back(conversion.set, xref);
    if (auto* error = std::get_if<orbit::TleReadError>(&plain_read)) {
        choice.reason = PlainReason::lines_unreadable;
        choice.read_error = error->message();
        return choice;
    }
    const auto& plain = std::get<orbit::TwoLineElements>(plain_read);
    orbit::AlmanacTrack track = orbit::almanac_track(almanac_elements(values, conversion), conversion.gps_utc_offset, plain);
    choice.plain = orbit::measure_accuracy(plain, track);
    if ((choice.error = choice.plain.error) != orbit::Sgp4Error::none) {
        choice.reason = PlainReason::plain_refused;
        return choice;
    }

    orbit::FitResult fit = orbit::fit_mean_elements(plain, track);
    if (fit.outcome == orbit::FitOutcome::refused) {
        choice.reason = PlainReason::fitted_refused;
        choice.error = fit.error;
        return choice;
    }
    if (fit.outcome == orbit::FitOutcome::not_converged) {
        choice.reason = PlainReason::not_converged;
        return choice;
    }
    kelbrin::ElementSet fitted = with_elements(conversion.set, fit.elements);
    auto fitted_read = read_back(fitted, xref);
    if (auto* error = std::get_if<orbit::TleReadError>(&fitted_read)) {
        choice.reason = PlainReason::lines_unreadable;
        choice.read_error = error->message();
        return choice;
    }
    choice.fitted = orbit::measure_accuracy(std::get<orbit::TwoLineElements>(fitted_read), track);
    if ((choice.error = choice.fitted.error) != orbit::Sgp4Error::none) {
        choice.reason = PlainReason::fitted_refused;
        return choice;
    }
    if (!(choice.fitted.rms_km < choice.plain.rms_km)) {
        choice.reason = PlainReason::no_better;
        return choice;
    }
    choice.set = fitted;
    return choice;
}

std::string plain_reason_text(const SetChoice& c) {
    switch (c.reason) {
    case PlainReason::none: return "fitted";
    case PlainReason::no_rate: return "no Rate of Right Ascen value";
    case PlainReason::lines_unreadable: return "its lines do not read back (" + c.read_error + ")";
    case PlainReason::plain_refused:
        return text::format_text("SGP4/SDP4 refuses the plain set (%s)", orbit::sgp4_error_text(c.error));
    case PlainReason::not_converged:
        return text::format_text("the fit did not converge in %d steps", orbit::max_fit_iterations);
    case PlainReason::fitted_refused:
        return text::format_text("SGP4/SDP4 refuses the fitted set (%s)", orbit::sgp4_error_text(c.error));
    case PlainReason::no_better:
        return text::format_text("the fitted set is no better (%.2f km rms against %.2f km)", c.fitted.rms_km,
                                 c.plain.rms_km);
    }
    return "";
}

const SetChoice& FitRun::fitted_or_plain(const RecordValues& values, const Conversion& conversion,
                                         const satellites::XrefTable& xref) {
    entries_.push_back({values.prn, choose_element_set(values, conversion, xref)});
    return entries_.back().choice;
}

void FitRun::report() const {
    int fitted = 0;
    double sum_of_squares = 0;
    std::size_t points = 0;
    const Entry* worst = nullptr;
    for (const Entry& e : entries_) {
        if (e.choice.reason != PlainReason::none) continue;
        ++fitted;
        sum_of_squares += e.choice.fitted.sum_of_squares_km2;
        points += e.choice.fitted.points;
        if (!worst || e.choice.fitted.rms_km > worst->choice.fitted.rms_km) worst = &e;
    }
    if (worst)
        console::console_printf("\r\nFitted %d of %zu sets: rms %.2f km over +-3 days, worst PRN %02d %.2f km",
                                fitted, entries_.size(), std::sqrt(sum_of_squares / points), worst->prn,
                                worst->choice.fitted.rms_km);
    else
        console::console_printf("\r\nFitted 0 of %zu sets", entries_.size());
    for (const Entry& e : entries_)
        if (e.choice.reason != PlainReason::none)
            console::console_printf(e.choice.reason == PlainReason::plain_refused ? "\r\nPRN %02d is refused: %s"
                                                                                : "\r\nPRN %02d keeps its plain set: %s",
                                    e.prn, plain_reason_text(e.choice).c_str());
    console::console_write("\r\n");
}

} // namespace convert
