#include "convert/rinex_sets.h"

#include "convert/fitting.h"
#include "time/time_scales.h"
#include "orbit/fit.h"
#include "orbit/osculating_elements.h"
#include "text/number_text.h"
#include "tle/catalogue_number.h"
#include "tle/sgp4_check.h"
#include "tle/write.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string_view>

namespace convert {
namespace {

constexpr std::string_view systems_in_order = "GRECJI";
int system_order(char system) { return static_cast<int>(systems_in_order.find(system)); }

// The set as its written lines carry it, when they read back.
std::optional<tle::ElementSet> read_back(const tle::ElementSet& set) {
    auto read = tle::as_written(set);
    if (auto* elements = std::get_if<tle::ElementSet>(&read)) return *elements;
    return std::nullopt;
}

// TEME position (km) and velocity (km/s) of the broadcast orbit at a GPS
// time, the velocity by central differences over one second.
std::pair<std::array<double, 3>, std::array<double, 3>> teme_state(const orbit::BroadcastEphemeris& o,
                                                                   double gps_seconds, double gps_utc_offset_s) {
    auto at = [&](double t) { return orbit::track_point(orbit::position_ecef_m(o, t), t, gps_utc_offset_s, 0).teme_km; };
    auto before = at(gps_seconds - 1), now = at(gps_seconds), after = at(gps_seconds + 1);
    return {now, {(after[0] - before[0]) / 2, (after[1] - before[1]) / 2, (after[2] - before[2]) / 2}};
}

// Orbits with a longer period are in SDP4's one-day resonance class
// (mean motion below 0.0052359877 rad/min, orbit/deep_space_resonance.cpp):
// fitted to less than one revolution, their sets were kilometres off the
// next day in bench/truth, even fitted to the precise orbit itself.
constexpr double one_day_orbit_s = 2 * std::numbers::pi / 0.0052359877 * 60;

void fit_satellite(SatelliteSet& s, const std::vector<orbit::BroadcastEphemeris>& ephemerides,
                   const time_scale::LeapSecondTable& leap_seconds, const satellites::SatelliteIdentity& satellite, double from, double to) {
    // A catalogue number beyond Alpha-5 has no place in line 1: the set is
    // fitted and checked in lines that carry the PRN, for the OMM file.
    bool catalogue_fits = satellite.catalogue_number <= tle::highest_alpha5_catalogue_number;
    const satellites::SatelliteIdentity identity = catalogue_fits ? satellite : satellites::SatelliteIdentity{s.prn, satellite.cospar_id, 'U'};
    const orbit::BroadcastEphemeris& newest = *std::max_element(
        ephemerides.begin(), ephemerides.end(), [](const auto& a, const auto& b) {
            return orbit::reference_gps_seconds(a) < orbit::reference_gps_seconds(b);
        });
    double epoch_gps = orbit::reference_gps_seconds(newest);
    time_scale::Instant gps_instant = time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(std::llround(epoch_gps));
    int offset = time_scale::gps_minus_utc_at(leap_seconds, gps_instant);
    time_scale::TleEpoch epoch = time_scale::tle_epoch_of(gps_instant - offset);

    // The start: the osculating orbit at the epoch, as the writer writes it.
    tle::ElementSet start_set;
    start_set.name = s.name;
    satellites::identify(start_set, identity);
    start_set.epoch_year = static_cast<int>(epoch.year);
    start_set.epoch_day = epoch.epoch_day;
    auto [position, velocity] = teme_state(newest, epoch_gps, offset);
    start_set = with_elements(start_set, orbit::osculating_elements({}, position, velocity));
    auto start = read_back(start_set);
    if (!start) {
        s.outcome = SatelliteOutcome::refused;
        s.reason = "its osculating elements do not make an element set";
        return;
    }
    // The period of the osculating orbit at the epoch, for either kind of ephemeris.
    double revolution_s = 86400.0 / start->mean_motion_rev_per_day;
    bool one_day = revolution_s > one_day_orbit_s;
    orbit::Extrapolation extrapolation = one_day ? orbit::Extrapolation{one_day_extrapolation_s, one_day_extrapolated_weight}
                                                 : orbit::Extrapolation{extrapolation_s, extrapolated_weight};
    orbit::AlmanacTrack track = orbit::broadcast_track(ephemerides, epoch_gps, from - extrapolation.widening_s,
                                                       to + extrapolation.widening_s, offset, *start, sample_step_s,
                                                       extrapolation);
    double arc_s = track.points.empty() ? 0
                                        : (track.points.back().minutes_since_epoch -
                                           track.points.front().minutes_since_epoch) * 60;
    if (one_day && arc_s < revolution_s) {
        s.outcome = SatelliteOutcome::short_arc;
        s.reason = text::format_text("its ephemerides, extrapolated %.0f h at either end, span %.1f h: less "
                                     "than one revolution (%.1f h)", extrapolation.widening_s / 3600, arc_s / 3600,
                                     revolution_s / 3600);
        return;
    }

    orbit::FitResult fit = orbit::fit_mean_elements(*start, track);
    if (fit.outcome == orbit::FitOutcome::refused) {
        s.outcome = SatelliteOutcome::refused;
        s.reason = text::format_text("SGP4/SDP4 refuses the fit (%s)", orbit::sgp4_error_text(fit.error));
        return;
    }
    if (fit.outcome == orbit::FitOutcome::not_converged) {
        s.outcome = SatelliteOutcome::not_converged;
        s.reason = text::format_text("the fit did not converge in %d steps", orbit::max_fit_iterations);
        return;
    }
    tle::ElementSet fitted = with_elements(start_set, fit.elements);
    std::string lines = tle::three_lines(fitted);
    auto written = read_back(fitted);
    // Measured against the broadcast orbit where the ephemerides hold.
    if (written)
        s.accuracy = orbit::measure_accuracy(
            *written, orbit::broadcast_track(ephemerides, epoch_gps, from, to, offset, *start, sample_step_s));
    if (!written || s.accuracy.error != orbit::Sgp4Error::none) {
        s.outcome = SatelliteOutcome::refused;
        s.reason = text::format_text("SGP4/SDP4 refuses the fitted set (%s)", orbit::sgp4_error_text(s.accuracy.error));
        return;
    }
    // As every set written: accepted at its epoch and at each whole day up to three days either side.
    if (auto refusal = tle::sgp4_refusal(lines)) {
        s.outcome = SatelliteOutcome::refused;
        s.reason = "SGP4/SDP4 refuses the fitted set (" + *refusal + ")";
        return;
    }
    if (s.accuracy.rms_km > worst_fit_rms_km) {
        s.outcome = SatelliteOutcome::poor_fit;
        s.reason = text::format_text("its fitted set lies %.3f km rms from its broadcast orbit, more than %.0f km",
                                     s.accuracy.rms_km, worst_fit_rms_km);
        return;
    }
    s.lines = std::move(lines);
    s.set = fitted;
    identify(s.set, satellite);
    if (!catalogue_fits) {
        s.outcome = SatelliteOutcome::beyond_alpha5;
        s.reason = text::format_text("catalogue number %ld is above %ld, which line 1 cannot hold",
                                     satellite.catalogue_number, tle::highest_alpha5_catalogue_number);
    }
}

} // namespace

std::string system_label(char system) {
    switch (system) {
    case 'G': return "GPS";
    case 'E': return "GAL";
    case 'C': return "BDS";
    case 'J': return "QZS";
    case 'R': return "GLO";
    case 'I': return "IRN";
    }
    return std::string(1, system);
}

std::vector<SatelliteSet> rinex_element_sets(const rinex::NavigationFile& file, const time_scale::LeapSecondTable& leap_seconds,
                                             const IdentityLookup& identity) {
    std::map<std::pair<int, int>, std::vector<orbit::BroadcastEphemeris>> by_satellite;
    for (const rinex::Ephemeris& e : file.ephemerides)
        by_satellite[{system_order(e.system), e.prn}].push_back(e.broadcast);

    std::vector<SatelliteSet> sets;
    for (const auto& [key, ephemerides] : by_satellite) {
        SatelliteSet s;
        s.system = systems_in_order[key.first];
        s.prn = rinex::element_set_prn(s.system, key.second);
        s.name = system_label(s.system) + " PRN=";
        text::append_zero_filled(s.name, s.prn, 2);

        orbit::CoveredSpan span = orbit::covered_span(ephemerides);
        double from = std::max(span.from_gps_seconds, span.to_gps_seconds - longest_fit_s);
        s.span_hours = (span.to_gps_seconds - from) / 3600.0;
        s.newest_reference_gps_seconds = 0;
        for (const auto& e : ephemerides)
            s.newest_reference_gps_seconds = std::max(s.newest_reference_gps_seconds, orbit::reference_gps_seconds(e));
        if (span.to_gps_seconds - from < shortest_span_s) {
            s.outcome = SatelliteOutcome::short_span;
            s.reason = text::format_text("its ephemerides cover %.1f h, less than 2 h", s.span_hours);
        } else if (auto who = identity(s.system, key.second, s.newest_reference_gps_seconds)) {
            fit_satellite(s, ephemerides, leap_seconds, *who, from, span.to_gps_seconds);
        } else {
            s.outcome = SatelliteOutcome::unknown;
        }
        sets.push_back(std::move(s));
    }
    return sets;
}

} // namespace convert
