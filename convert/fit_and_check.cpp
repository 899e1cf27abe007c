/*
 * Takes one start set to an Outcome. The start set is read back as its lines carry it, the plan's
 * tracks are built from that copy, and a plain start is measured first. Mean elements are then
 * fitted and written, read back and measured against the check track. They must next pass
 * SGP4/SDP4 over the days around the epoch when asked, beat the plain set's rms, and stay within
 * worst_rms_km. Most stops go through one lambda, so a plain start keeps its plain set while an
 * osculating start refuses the satellite.
 */
#include "convert/fit_and_check.h"

#include "convert/fitting.h"
#include "orbit/fit.h"
#include "text/number_text.h"
#include "convert/sgp4_check.h"
#include "tle/write.h"

#include <variant>

namespace convert {
namespace {

// Builds the reason text shared by every SGP4/SDP4 refusal, naming which set was refused and the
// error's text.
std::string refuses(const char* what, orbit::Sgp4Error error) {
    return text::format_text("SGP4/SDP4 refuses %s (%s)", what, orbit::sgp4_error_text(error));
}

} // namespace

// Goes through tle::as_written, so the result is what the printed lines hold after rounding; on
// failure the ReadError's message goes to error only when a pointer is given.
std::optional<tle::ElementSet> read_back(const tle::ElementSet& set, std::string* error) {
    auto read = tle::as_written(set);
    if (auto* elements = std::get_if<tle::ElementSet>(&read)) return *elements;
    if (error) *error = std::get<tle::ReadError>(read).message();
    return std::nullopt;
}

Outcome fit_and_check(const FitPlan& plan) {
    const bool plain_start = plan.start == Start::plain_set;
    // What stops the fit: the plain set stays, or the satellite is refused.
    auto stop = [&](std::string why) {
        return plain_start ? Outcome::plain(plan.start_set, std::move(why)) : Outcome::refused(std::move(why));
    };

    std::string read_error;
    auto start = read_back(plan.start_set, &read_error);
    // An osculating start has no lines of its own, so its failure is worded as elements that
    // cannot form a set.
    if (!start)
        return stop(plain_start ? "its lines do not read back (" + read_error + ")"
                                : "its osculating elements do not make an element set");
    Tracks tracks = plan.tracks_of(*start);
    // A track refusal refuses even a plain start, since nothing can be measured without a track.
    if (tracks.refusal) return Outcome::refused(*tracks.refusal);
    orbit::Accuracy start_accuracy;
    // The plain set's accuracy on the fit track is the baseline the fitted set must beat; an
    // SGP4/SDP4 error on it refuses outright and records that error.
    if (plain_start) {
        start_accuracy = orbit::measure_accuracy(*start, tracks.fit);
        if (start_accuracy.error != orbit::Sgp4Error::none) {
            Outcome out = Outcome::refused(refuses("the plain set", start_accuracy.error));
            out.error = start_accuracy.error;
            return out;
        }
    }

    orbit::FitResult fit = orbit::fit_mean_elements(*start, tracks.fit);
    if (fit.outcome == orbit::FitOutcome::refused)
        return stop(refuses(plain_start ? "the fitted set" : "the fit", fit.error));
    if (fit.outcome == orbit::FitOutcome::not_converged)
        return stop(text::format_text("the fit did not converge in %d steps", orbit::max_fit_iterations));

    // Keeps the start set's name line and identity and takes only the fitted elements.
    Outcome fitted = Outcome::fitted(with_elements(plan.start_set, fit.elements), {});
    auto written = read_back(fitted.set, &read_error);
    // For an osculating start an unreadable written set also stops, but below, through the same
    // path as an SGP4/SDP4 error.
    if (!written && plain_start) return stop("its lines do not read back (" + read_error + ")");
    if (written) fitted.accuracy = orbit::measure_accuracy(*written, tracks.check);
    if (!written || fitted.accuracy.error != orbit::Sgp4Error::none) {
        Outcome out = stop(refuses("the fitted set", fitted.accuracy.error));
        out.accuracy = fitted.accuracy;
        return out;
    }
    if (plan.check_days_around_epoch)
        if (auto refusal = sgp4_refusal(tle::three_lines(fitted.set))) {
            Outcome out = stop("SGP4/SDP4 refuses the fitted set (" + *refusal + ")");
            out.accuracy = fitted.accuracy;
            return out;
        }
    // The negated test also stops when either rms is NaN; a tie counts as no better.
    if (plain_start && !(fitted.accuracy.rms_km < start_accuracy.rms_km))
        return stop(text::format_text("the fitted set is no better (%.2f km rms against %.2f km)",
                                      fitted.accuracy.rms_km, start_accuracy.rms_km));
    // worst_rms_km defaults to infinity, so a plan that leaves it unset never stops here.
    if (fitted.accuracy.rms_km > plan.worst_rms_km) {
        Outcome out = stop(text::format_text("its fitted set lies %.3f km rms from its %s, more than %.0f km",
                                             fitted.accuracy.rms_km, plan.source_orbit.c_str(), plan.worst_rms_km));
        out.accuracy = fitted.accuracy;
        return out;
    }
    return fitted;
}

} // namespace convert
