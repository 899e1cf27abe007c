#include "convert/sp3_sets.h"

#include "convert/fit_and_check.h"
#include "convert/precise_fit.h"
#include "gnss/system.h"
#include "orbit/broadcast_track.h"
#include "orbit/integrated_orbit.h"
#include "rinex/navigation_file.h"
#include "text/number_text.h"
#include "time/time_scales.h"
#include "tle/catalogue_number.h"

#include <cmath>
#include <map>
#include <numbers>
#include <string_view>

namespace convert {
namespace {


// A period longer than this puts an orbit in SDP4's one-day resonance class
// (mean motion below 0.0052359877 rad/min, orbit/deep_space_resonance.cpp);
// fitted to less than one revolution, such a set was kilometres off the
// next day in bench/truth, even fitted to the precise orbit.
constexpr double one_day_orbit_s = 2 * std::numbers::pi / 0.0052359877 * 60;

// The positions carried on every sample_step_s from the newest to
// forward_s after it by the orbit integrated and fitted to the positions of
// the last 12 hours (with the sun pressure and the pole's tilt when they
// span 11 hours); the positions alone when that fit lies farther than
// orbit::integrated_fit_worst_rms_m from them.
EcefSamples carried_on(const EcefSamples& samples, double forward_s, double gps_utc_offset_s) {
    const double newest = samples.rbegin()->first;
    std::vector<double> times;
    std::vector<std::array<double, 3>> positions_m;
    for (auto it = samples.lower_bound(newest - 12 * 3600.0); it != samples.end(); ++it) {
        times.push_back(it->first);
        positions_m.push_back({it->second[0] * 1000, it->second[1] * 1000, it->second[2] * 1000});
    }
    // Started at the third newest position, its velocity by the five-point
    // central difference (to some centimetres a second at 15-minute steps),
    // which needs the five newest evenly spaced.
    std::size_t n = times.size();
    if (n < 5) return samples;
    double h = times[n - 1] - times[n - 2];
    for (std::size_t k = n - 4; k < n - 1; ++k)
        if (std::fabs(times[k] - times[k - 1] - h) > 1e-3) return samples;
    const std::size_t k = n - 3;
    orbit::EarthFixedState start;
    start.gps_seconds = times[k];
    for (int i = 0; i < 3; ++i) {
        start.position_km[i] = positions_m[k][i] / 1000;
        start.velocity_km_per_s[i] = (positions_m[k - 2][i] - 8 * positions_m[k - 1][i] + 8 * positions_m[k + 1][i] -
                                      positions_m[k + 2][i]) / (12 * h) / 1000;
    }
    start.sun_pressure_km_per_s2 = orbit::Extrapolation{}.prior_sun_pressure_km_per_s2;
    double rms_m = 0;
    orbit::EarthFixedState fitted =
        orbit::fitted_state(start, times, positions_m, gps_utc_offset_s, times.back() - times.front() >= 11 * 3600.0, &rms_m);
    if (!(rms_m <= orbit::integrated_fit_worst_rms_m)) return samples;
    std::vector<double> later;
    for (double t = newest + sample_step_s; t <= newest + forward_s; t += sample_step_s) later.push_back(t);
    EcefSamples carried = samples;
    std::vector<std::array<double, 3>> later_m = orbit::integrated_positions_ecef_m(fitted, later, gps_utc_offset_s);
    for (std::size_t i = 0; i < later.size(); ++i)
        carried[later[i]] = {later_m[i][0] / 1000, later_m[i][1] / 1000, later_m[i][2] / 1000};
    return carried;
}

void fit_satellite(SatelliteSet& s, const EcefSamples& samples_of_file, const time_scale::LeapSecondTable& leap_seconds,
                   const time_scale::Ut1Setting& ut1, const satellites::SatelliteIdentity& satellite, int fit_days) {
    // A catalogue number beyond Alpha-5 has no place in line 1: the set is
    // fitted and checked in lines that carry the PRN, for the OMM file.
    bool catalogue_fits = satellite.catalogue_number <= tle::highest_alpha5_catalogue_number;
    const satellites::SatelliteIdentity identity =
        catalogue_fits ? satellite : satellites::SatelliteIdentity{s.prn, satellite.cospar_id, 'U'};
    time_scale::Instant newest = time_scale::gps_epoch_instant + std::llround(samples_of_file.rbegin()->first);
    double offset = time_scale::gps_minus_utc_at(leap_seconds, newest);
    const EcefSamples samples = fit_days > 1 ? carried_on(samples_of_file, fit_days * 86400.0, offset) : samples_of_file;
    s.ut1_utc = time_scale::choose_ut1_utc(ut1, {}, time_scale::mjd_of_utc_seconds(samples_of_file.rbegin()->first - offset));
    const double ut1_utc_s = s.ut1_utc.seconds;

    tle::ElementSet base;
    base.name = s.name;
    satellites::identify(base, identity);
    FitPlan plan;
    plan.start = Start::osculating;
    plan.start_set = precise_start_set(samples_of_file, offset, ut1_utc_s, base);
    plan.tracks_of = [&](const tle::ElementSet& start) {
        Tracks tracks;
        tracks.fit = tracks.check = precise_track(samples, offset, ut1_utc_s, start);
        double revolution_s = 86400.0 / start.mean_motion_rev_per_day;
        double span_s = samples_of_file.rbegin()->first - samples_of_file.begin()->first;
        if (revolution_s > one_day_orbit_s && span_s < revolution_s)
            tracks.refusal = text::format_text("its positions span %.1f h: less than one revolution (%.1f h)",
                                               span_s / 3600, revolution_s / 3600);
        return tracks;
    };
    plan.worst_rms_km = worst_fit_rms_km + (fit_days > 1 ? worst_fit_rms_km_per_day * fit_days : 0);
    plan.source_orbit = "precise orbit";
    plan.check_days_around_epoch = true;
    take_outcome(s, fit_and_check(plan), satellite);
}

} // namespace

std::vector<SatelliteSet> precise_element_sets(const sp3::PreciseOrbitFile& file,
                                               const time_scale::LeapSecondTable& leap_seconds,
                                               const time_scale::Ut1Setting& ut1, const IdentityLookup& identity,
                                               const std::string& unknown_reason, int fit_days) {
    std::map<std::pair<std::size_t, int>, EcefSamples> by_satellite;
    std::map<std::pair<char, int>, bool> other_systems;
    for (const gnss::PrecisePosition& p : file.positions) {
        std::size_t order = gnss::system_order(p.system);
        if (order >= gnss::systems_with_sets)
            other_systems[{p.system, p.prn}] = true;
        else
            by_satellite[{order, p.prn}][p.gps_seconds] = p.ecef_km;
    }

    std::vector<SatelliteSet> sets;
    for (auto& [key, all] : by_satellite) {
        SatelliteSet s;
        s.system = gnss::systems[key.first].letter;
        s.prn = rinex::element_set_prn(s.system, key.second);
        s.name = gnss::system_label(s.system) + " PRN=";
        text::append_zero_filled(s.name, s.prn, 2);
        // The newest three days.
        EcefSamples samples(all.lower_bound(all.rbegin()->first - longest_fit_s), all.end());
        double span_s = samples.rbegin()->first - samples.begin()->first;
        s.span_hours = span_s / 3600;
        s.newest_reference_gps_seconds = samples.rbegin()->first;
        if (samples.size() < fewest_precise_epochs || span_s < shortest_span_s)
            s.outcome = Outcome::refused(text::format_text("its %zu position(s) cover %.1f h: %zu over 2 h at least "
                                                           "make a set",
                                                           samples.size(), s.span_hours, fewest_precise_epochs));
        else if (auto who = identity(s.system, key.second, s.newest_reference_gps_seconds))
            fit_satellite(s, samples, leap_seconds, ut1, *who, fit_days);
        else
            s.outcome = Outcome::refused(unknown_reason);
        sets.push_back(std::move(s));
    }
    for (const auto& [satellite, _] : other_systems) {
        SatelliteSet s;
        s.system = satellite.first;
        s.prn = satellite.second;
        s.name = std::string(1, satellite.first);
        text::append_zero_filled(s.name, satellite.second, 2);
        s.outcome = Outcome::refused("its system has no element sets here");
        sets.push_back(std::move(s));
    }
    return sets;
}

SourceSets sp3_sets(const sp3::PreciseOrbitFile& file, const time_scale::LeapSecondTable& leap_seconds,
                    const time_scale::Ut1Setting& ut1, const IdentityLookup& identity, const std::string& unknown_reason,
                    int fit_days) {
    std::vector<SatelliteSet> sets = precise_element_sets(file, leap_seconds, ut1, identity, unknown_reason, fit_days);
    SourceSets result = broadcast_sets(sets);
    RinexSummary summary = fits_summary(sets);
    summary.fitted_to = "precise orbit";
    result.summary = std::move(summary);
    // A file cut short ends the run after its sets, as a cut almanac does.
    if (file.cut_at_line)
        result.items.push_back(SourceItem::of(SourceItem::Kind::cut,
                                           text::format_text("\r\nThe file ends inside line %zu, without its EOF "
                                                             "line: it was cut short ...",
                                                             *file.cut_at_line)));
    return result;
}

} // namespace convert
