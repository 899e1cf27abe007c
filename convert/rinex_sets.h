// Fitted element sets from the broadcast ephemerides of a navigation file:
// per satellite, the mean elements that make SGP4/SDP4 follow its broadcast
// orbit over the span its ephemerides cover (at most the last three days),
// with the epoch at its newest reference time. A satellite of a one-day
// orbit (IGSO, geostationary, QZSS) whose samples span less than one
// revolution gets no set: such a fit can be kilometres off a day later.
#pragma once

#include "convert/outcome.h"
#include "time/leap_seconds.h"
#include "satellites/satellite_identity.h"
#include "orbit/accuracy.h"
#include "orbit/almanac_track.h"
#include "rinex/navigation_file.h"
#include "tle/element_set.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace convert {

// The satellite that held a system's PRN (RINEX letter and number as the
// file gives them) at a GPS time (seconds since 1980-01-06), when known.
using IdentityLookup = std::function<std::optional<satellites::SatelliteIdentity>(char system, int prn, double gps_seconds)>;

// Told after each satellite of a file is done: how many of how many, for a
// program that shows a long run's progress.
using SatelliteProgress = std::function<void(std::size_t done, std::size_t all)>;

inline constexpr double shortest_span_s = 2 * 3600.0;   // shorter: no set
inline constexpr double longest_fit_s = 3 * 86400.0;    // the fit's span at most
inline constexpr double sample_step_s = 600.0;          // one sample every 10 minutes
// Almanacs read as ephemerides (a u-blox log's): where no almanac covers a
// sample, the nearest one is extrapolated up to this far beyond its
// interval, its samples weighing this much in the fit; a one-day orbit's
// (BeiDou GEO and IGSO, QZSS) twice as far, at full weight.
inline constexpr double extrapolation_s = 4 * 3600.0;
inline constexpr double extrapolated_weight = 0.3;
inline constexpr double one_day_extrapolation_s = 8 * 3600.0;
inline constexpr double one_day_extrapolated_weight = 1.0;
// Broadcast ephemerides: the samples that none covers (a gap while the
// station did not hear the satellite, the hours after the last) come from
// an orbit integrated with the forces that matter and fitted to the covered
// samples within 12 hours (orbit/broadcast_track.h), far closer to the true
// orbit than the broadcast model extrapolated: a gap is bridged up to this
// far from either side at full weight; after the last ephemeris the fit
// runs on this long at this weight; nothing is added before the first.
// Chosen by bench/truth (bench/truth.md): every system's sets over a
// station's day come within 1.10 times the model's limit (QZSS 1.26 to
// 1.37 before), the forecasts of the next 12 hours as good as before.
inline constexpr double bridged_gap_s = 12 * 3600.0;
inline constexpr double integrated_after_s = 8 * 3600.0;
inline constexpr double integrated_after_weight = 0.5;
// A one-day orbit: gaps of up to 20 hours each side, 12 hours after the
// last at weight 0.3, and before the first and after the last as much as
// makes its samples span one revolution and half an hour.
inline constexpr double one_day_bridged_gap_s = 20 * 3600.0;
inline constexpr double one_day_integrated_after_s = 12 * 3600.0;
inline constexpr double one_day_integrated_after_weight = 0.3;
// A one-day orbit needs its ephemerides, extrapolated this far at either
// end, to span one revolution, or gets no set.
inline constexpr double one_day_revolution_rule_s = 8 * 3600.0;
// A fit farther than this from the broadcast orbit (rms) gives no set: the
// model follows a navigation satellite's orbit to 0.2 km (1.2 km for an
// orbit of one revolution a day), so more means ephemerides that do not
// make one orbit.
inline constexpr double worst_fit_rms_km = 5.0;
// A set made for days (fit_days above 1), measured over all of them, may lie
// this much farther a day: one SGP4 set follows a GPS orbit to a median of
// 0.55 km over 7 days and 2.1 km over 28, the worst of 32 satellites 6 km
// (bench/forecast).
inline constexpr double worst_fit_rms_km_per_day = 0.25;

struct SatelliteSet {
    char system = 'G';
    int prn = 0;                // as an element set numbers it (QZSS from 193)
    std::string name;           // "GPS PRN=05"
    // Fitted, or refused and why: a broadcast satellite has no plain set.
    // The fitted set's accuracy is against the broadcast orbit.
    // When fitted, its set carries the satellite's identity (the OMM file's);
    // its lines may carry the PRN instead (beyond_alpha5).
    convert::Outcome outcome;
    std::string lines;          // the three lines, when fitted
    satellites::SatelliteIdentity identity; // its catalogue number and designator, when fitted
    double span_hours = 0;      // of the fit
    double newest_reference_gps_seconds = 0;
    // Stretches an integrated orbit would have filled, left out because its
    // fit lay too far from the ephemerides (orbit::integrated_fit_worst_rms_m).
    std::vector<orbit::RefusedRun> integrated_runs_refused;
    time_scale::Ut1Utc ut1_utc;  // by which its fit turned TEME Earth-fixed

    bool fitted() const { return outcome.kind == convert::Outcome::Kind::fitted; }
    // Fitted, but its catalogue number has no form in line 1: its lines
    // carry the PRN, its set goes to the OMM file only.
    bool beyond_alpha5() const;
    // Fitted, and its lines go into the element set file.
    bool written() const { return fitted() && !beyond_alpha5(); }
};

// The outcome of a satellite's fit taken: when fitted, its lines, and the
// satellite's identity in the set (the lines carry the PRN when its
// catalogue number is beyond Alpha-5, and the outcome says so).
void take_outcome(SatelliteSet& s, Outcome outcome, const satellites::SatelliteIdentity& satellite);

// One entry per satellite of the file, in the order GPS, GLONASS, Galileo,
// BeiDou, QZSS, NavIC and by PRN (GLONASS by slot). A satellite the lookup
// does not know is refused with `unknown_reason`.
// Each fit turns TEME Earth-fixed by UT1-UTC at the set's epoch: the file's
// own (file.ut1_records) when it gives it, else as `ut1` says. With
// fit_days above 1 each fit also follows the orbit on to fit_days after its
// epoch: an almanac's by its own model extrapolated, broadcast ephemerides'
// by the integrated orbit.
std::vector<SatelliteSet> rinex_element_sets(const gnss::NavigationData& file, const time_scale::LeapSecondTable& leap_seconds,
                                             const time_scale::Ut1Setting& ut1, const IdentityLookup& identity,
                                             const std::string& unknown_reason = "", int fit_days = 1,
                                             const SatelliteProgress& progress = {});

} // namespace convert
