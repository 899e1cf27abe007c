#include "convert/sp3_sets.h"

#include "convert/fit_and_check.h"
#include "convert/precise_fit.h"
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

constexpr std::string_view systems_in_order = "GRECJI";

// A period longer than this puts an orbit in SDP4's one-day resonance class
// (mean motion below 0.0052359877 rad/min, orbit/deep_space_resonance.cpp);
// fitted to less than one revolution, such a set was kilometres off the
// next day in bench/truth, even fitted to the precise orbit.
constexpr double one_day_orbit_s = 2 * std::numbers::pi / 0.0052359877 * 60;

void fit_satellite(SatelliteSet& s, const EcefSamples& samples, const time_scale::LeapSecondTable& leap_seconds,
                   const time_scale::Ut1Setting& ut1, const satellites::SatelliteIdentity& satellite) {
    // A catalogue number beyond Alpha-5 has no place in line 1: the set is
    // fitted and checked in lines that carry the PRN, for the OMM file.
    bool catalogue_fits = satellite.catalogue_number <= tle::highest_alpha5_catalogue_number;
    const satellites::SatelliteIdentity identity =
        catalogue_fits ? satellite : satellites::SatelliteIdentity{s.prn, satellite.cospar_id, 'U'};
    time_scale::Instant newest = time_scale::gps_epoch_instant + std::llround(samples.rbegin()->first);
    double offset = time_scale::gps_minus_utc_at(leap_seconds, newest);
    s.ut1_utc = time_scale::choose_ut1_utc(ut1, {}, time_scale::mjd_of_utc_seconds(samples.rbegin()->first - offset));
    const double ut1_utc_s = s.ut1_utc.seconds;

    tle::ElementSet base;
    base.name = s.name;
    satellites::identify(base, identity);
    FitPlan plan;
    plan.start = Start::osculating;
    plan.start_set = precise_start_set(samples, offset, ut1_utc_s, base);
    plan.tracks_of = [&](const tle::ElementSet& start) {
        Tracks tracks;
        tracks.fit = tracks.check = precise_track(samples, offset, ut1_utc_s, start);
        double revolution_s = 86400.0 / start.mean_motion_rev_per_day;
        double span_s = samples.rbegin()->first - samples.begin()->first;
        if (revolution_s > one_day_orbit_s && span_s < revolution_s)
            tracks.refusal = text::format_text("its positions span %.1f h: less than one revolution (%.1f h)",
                                               span_s / 3600, revolution_s / 3600);
        return tracks;
    };
    plan.worst_rms_km = worst_fit_rms_km;
    plan.source_orbit = "precise orbit";
    plan.check_days_around_epoch = true;
    take_outcome(s, fit_and_check(plan), satellite);
}

} // namespace

std::vector<SatelliteSet> precise_element_sets(const sp3::PreciseOrbitFile& file,
                                               const time_scale::LeapSecondTable& leap_seconds,
                                               const time_scale::Ut1Setting& ut1, const IdentityLookup& identity,
                                               const std::string& unknown_reason) {
    std::map<std::pair<std::size_t, int>, EcefSamples> by_satellite;
    std::map<std::pair<char, int>, bool> other_systems;
    for (const sp3::PrecisePosition& p : file.positions) {
        std::size_t order = systems_in_order.find(p.system);
        if (order == std::string_view::npos)
            other_systems[{p.system, p.prn}] = true;
        else
            by_satellite[{order, p.prn}][p.gps_seconds] = p.ecef_km;
    }

    std::vector<SatelliteSet> sets;
    for (auto& [key, all] : by_satellite) {
        SatelliteSet s;
        s.system = systems_in_order[key.first];
        s.prn = rinex::element_set_prn(s.system, key.second);
        s.name = system_label(s.system) + " PRN=";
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
            fit_satellite(s, samples, leap_seconds, ut1, *who);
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
                    const time_scale::Ut1Setting& ut1, const IdentityLookup& identity, const std::string& unknown_reason) {
    std::vector<SatelliteSet> sets = precise_element_sets(file, leap_seconds, ut1, identity, unknown_reason);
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
