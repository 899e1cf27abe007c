#include "convert/rinex_sets.h"

#include "convert/fit_and_check.h"
#include "gnss/system.h"
#include "orbit/broadcast_track.h"
#include "convert/fitting.h"
#include "time/time_scales.h"
#include "orbit/osculating_elements.h"
#include "text/number_text.h"
#include "tle/catalogue_number.h"
#include "tle/write.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <numbers>
#include <string_view>

namespace convert {
namespace {

int system_order(char system) { return static_cast<int>(gnss::system_order(system)); }

// TEME position (km) and velocity (km/s) of the broadcast orbit at a GPS
// time, the velocity by central differences over one second.
std::pair<std::array<double, 3>, std::array<double, 3>> teme_state(const orbit::BroadcastEphemeris& o,
                                                                   double gps_seconds, double gps_utc_offset_s,
                                                                   double ut1_utc_s) {
    auto at = [&](double t) {
        return orbit::track_point(orbit::position_ecef_m(o, t), t, gps_utc_offset_s, 0, ut1_utc_s).teme_km;
    };
    auto before = at(gps_seconds - 1), now = at(gps_seconds), after = at(gps_seconds + 1);
    return {now, {(after[0] - before[0]) / 2, (after[1] - before[1]) / 2, (after[2] - before[2]) / 2}};
}

// Orbits with a longer period are in SDP4's one-day resonance class
// (mean motion below 0.0052359877 rad/min, orbit/deep_space_resonance.cpp):
// fitted to less than one revolution, their sets were kilometres off the
// next day in bench/truth, even fitted to the precise orbit itself.
constexpr double one_day_orbit_s = 2 * std::numbers::pi / 0.0052359877 * 60;

void fit_satellite(SatelliteSet& s, const std::vector<orbit::BroadcastEphemeris>& ephemerides, bool almanac,
                   const time_scale::LeapSecondTable& leap_seconds, const time_scale::Ut1Setting& ut1,
                   const std::vector<time_scale::Ut1Record>& file_ut1, const satellites::SatelliteIdentity& satellite,
                   double from, double to, const std::optional<std::array<double, 2>>& pole_tilt_rad, int fit_days) {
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
    s.ut1_utc = time_scale::choose_ut1_utc(ut1, file_ut1, time_scale::mjd_of_utc_seconds(epoch_gps - offset));
    const double ut1_utc_s = s.ut1_utc.seconds;

    // The start: the osculating orbit at the epoch.
    convert::FitPlan plan;
    plan.start = convert::Start::osculating;
    plan.start_set.name = s.name;
    satellites::identify(plan.start_set, identity);
    plan.start_set.epoch_year = static_cast<int>(epoch.year);
    plan.start_set.epoch_day = epoch.epoch_day;
    auto [position, velocity] = teme_state(newest, epoch_gps, offset, ut1_utc_s);
    plan.start_set = with_elements(plan.start_set, orbit::osculating_elements({}, position, velocity));
    plan.tracks_of = [&](const tle::ElementSet& start) {
        // The period of the osculating orbit at the epoch, for either kind of ephemeris.
        double revolution_s = 86400.0 / start.mean_motion_rev_per_day;
        bool one_day = revolution_s > one_day_orbit_s;
        // One revolution of samples, ephemerides extrapolated by one_day_revolution_rule_s.
        const double rule_s = one_day_revolution_rule_s;
        double arc_s = (std::floor((to + rule_s - epoch_gps) / sample_step_s) -
                        std::ceil((from - rule_s - epoch_gps) / sample_step_s)) * sample_step_s;
        if (one_day && arc_s < revolution_s) {
            convert::Tracks tracks;
            tracks.refusal = text::format_text("its ephemerides, extrapolated %.0f h at either end, span %.1f h: less "
                                               "than one revolution (%.1f h)", rule_s / 3600, arc_s / 3600,
                                               revolution_s / 3600);
            return tracks;
        }
        orbit::Extrapolation extrapolation;
        double before_s = 0, after_s = 0;
        if (almanac) {
            extrapolation = one_day ? orbit::Extrapolation{one_day_extrapolation_s, one_day_extrapolated_weight}
                                    : orbit::Extrapolation{extrapolation_s, extrapolated_weight};
            before_s = after_s = extrapolation.widening_s;
        } else if (one_day) {
            extrapolation = {one_day_bridged_gap_s, 1, true};
            extrapolation.end_weight = one_day_integrated_after_weight;
            double to_one_revolution_s = (revolution_s - (to - from)) / 2 + 1800;
            before_s = std::max(0.0, to_one_revolution_s);
            after_s = std::max(one_day_integrated_after_s, to_one_revolution_s);
        } else {
            extrapolation = {bridged_gap_s, 1, true};
            extrapolation.end_weight = integrated_after_weight;
            after_s = integrated_after_s;
        }
        // Made for more than a day: the orbit followed on to fit_days after
        // the epoch, an almanac's by its own model, broadcast ephemerides'
        // by the integrated orbit, at full weight.
        if (fit_days > 1) {
            double forward_s = epoch_gps + fit_days * 86400.0 - to;
            if (almanac) {
                extrapolation.widening_s = std::max(extrapolation.widening_s, forward_s);
            } else {
                extrapolation.forward_s = forward_s;
                extrapolation.end_weight = 1;
            }
            after_s = std::max(after_s, forward_s);
        }
        if (pole_tilt_rad) extrapolation.prior_pole_tilt_rad = *pole_tilt_rad;
        convert::Tracks tracks;
        tracks.fit = orbit::broadcast_track(ephemerides, epoch_gps, from - before_s, to + after_s, offset, ut1_utc_s,
                                            start, sample_step_s, extrapolation);
        s.integrated_runs_refused = tracks.fit.integrated_runs_refused;
        // Measured against the broadcast orbit where the ephemerides hold;
        // a set made for days over all the days it is made for (on the data
        // day alone such a set lies several kilometres off at 28 days, and
        // would be refused as if its ephemerides made no orbit).
        tracks.check = fit_days > 1 ? tracks.fit
                                    : orbit::broadcast_track(ephemerides, epoch_gps, from, to, offset, ut1_utc_s, start,
                                                             sample_step_s);
        return tracks;
    };
    plan.worst_rms_km = worst_fit_rms_km + (fit_days > 1 ? worst_fit_rms_km_per_day * fit_days : 0);
    plan.check_days_around_epoch = true;
    take_outcome(s, convert::fit_and_check(plan), satellite);
}

} // namespace

void take_outcome(SatelliteSet& s, Outcome outcome, const satellites::SatelliteIdentity& satellite) {
    s.outcome = std::move(outcome);
    if (!s.fitted()) return;
    s.lines = tle::three_lines(s.outcome.set);
    satellites::identify(s.outcome.set, satellite);
    s.identity = satellite;
    if (satellite.catalogue_number > tle::highest_alpha5_catalogue_number)
        s.outcome.why = text::format_text("catalogue number %ld is above %ld, which line 1 cannot hold",
                                          satellite.catalogue_number, tle::highest_alpha5_catalogue_number);
}

bool SatelliteSet::beyond_alpha5() const {
    return fitted() && identity.catalogue_number > tle::highest_alpha5_catalogue_number;
}

std::vector<SatelliteSet> rinex_element_sets(const gnss::NavigationData& file, const time_scale::LeapSecondTable& leap_seconds,
                                             const time_scale::Ut1Setting& ut1, const IdentityLookup& identity,
                                             const std::string& unknown_reason, int fit_days,
                                             const SatelliteProgress& progress) {
    std::map<std::pair<int, int>, std::vector<orbit::BroadcastEphemeris>> by_satellite;
    std::set<std::pair<int, int>> almanacs;
    for (const gnss::Ephemeris& e : file.ephemerides) {
        by_satellite[{system_order(e.system), e.prn}].push_back(e.broadcast);
        if (e.kind.ends_with(" almanac")) almanacs.insert({system_order(e.system), e.prn});
    }

    // The pole's tilt from the satellites' long arcs, for the integrated
    // orbits of the short ones.
    std::optional<std::array<double, 2>> pole_tilt_rad;
    if (!by_satellite.empty()) {
        std::vector<const std::vector<orbit::BroadcastEphemeris>*> all;
        double newest = 0;
        for (const auto& [key, ephemerides] : by_satellite) {
            all.push_back(&ephemerides);
            for (const auto& e : ephemerides) newest = std::max(newest, orbit::reference_gps_seconds(e));
        }
        time_scale::Instant instant = time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(std::llround(newest));
        pole_tilt_rad = orbit::pole_tilt_of_long_arcs(all, time_scale::gps_minus_utc_at(leap_seconds, instant));
    }

    std::vector<SatelliteSet> sets;
    for (const auto& [key, ephemerides] : by_satellite) {
        SatelliteSet s;
        s.system = gnss::systems[static_cast<std::size_t>(key.first)].letter;
        s.prn = rinex::element_set_prn(s.system, key.second);
        s.name = gnss::system_label(s.system) + " PRN=";
        text::append_zero_filled(s.name, s.prn, 2);

        orbit::CoveredSpan span = orbit::covered_span(ephemerides);
        double from = std::max(span.from_gps_seconds, span.to_gps_seconds - longest_fit_s);
        s.span_hours = (span.to_gps_seconds - from) / 3600.0;
        s.newest_reference_gps_seconds = 0;
        for (const auto& e : ephemerides)
            s.newest_reference_gps_seconds = std::max(s.newest_reference_gps_seconds, orbit::reference_gps_seconds(e));
        if (span.to_gps_seconds - from < shortest_span_s) {
            s.outcome = convert::Outcome::refused(
                text::format_text("its ephemerides cover %.1f h, less than 2 h", s.span_hours));
        } else if (auto who = identity(s.system, key.second, s.newest_reference_gps_seconds)) {
            fit_satellite(s, ephemerides, almanacs.count(key) > 0, leap_seconds, ut1, file.ut1_records, *who, from,
                          span.to_gps_seconds, pole_tilt_rad, fit_days);
        } else {
            s.outcome = convert::Outcome::refused(unknown_reason);
        }
        sets.push_back(std::move(s));
        if (progress) progress(sets.size(), by_satellite.size());
    }
    return sets;
}

} // namespace convert
