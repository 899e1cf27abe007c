// A satellite's broadcast ephemerides sampled for a fitted element set:
// every sample comes from the ephemeris nearest to it by reference time
// among those whose fit interval holds it. An ephemeris is either orbit a
// system broadcasts: Keplerian elements (GPS, QZSS, Galileo, BeiDou, NavIC)
// or a GLONASS state vector.
#pragma once

#include "gnss/glonass_records.h"
#include "orbit/almanac_track.h"
#include "orbit/gnss_orbit.h"
#include "orbit/integrated_orbit.h"

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace orbit {

// The ephemeris as the readers hand it on (gnss/broadcast_orbit.h), and its
// reference time (toe, tb) on the GPS scale.
using gnss::BroadcastEphemeris;
using gnss::BroadcastOrbit;
using gnss::reference_gps_seconds;

// Earth-fixed position in metres at a GPS time, by the orbit's own model.
std::array<double, 3> position_ecef_m(const BroadcastEphemeris& ephemeris, double gps_seconds);

// The ephemeris nearest to the GPS time by reference time whose fit
// interval, widened by widening_s on either side, holds it; nullptr when
// none does.
const BroadcastEphemeris* ephemeris_for(const std::vector<BroadcastEphemeris>& ephemerides, double gps_seconds,
                                        double widening_s = 0);

// The GPS times that the ephemerides' fit intervals cover, from the first
// start to the last end (gaps included).
struct CoveredSpan {
    double from_gps_seconds = 0;
    double to_gps_seconds = 0;
    double length_s() const { return to_gps_seconds - from_gps_seconds; }
};
CoveredSpan covered_span(const std::vector<BroadcastEphemeris>& ephemerides);

// Extrapolated samples: where no ephemeris's fit interval holds a sample,
// the nearest whose interval widened by widening_s does gives it, at
// `weight` in the fit (a broadcast orbit drifts slowly off its interval).
// Integrated: the samples of each run that no fit interval holds (a gap,
// the hours before the first or after the last) but some covered sample
// lies within widening_s of, come instead from an integrated orbit
// (orbit/integrated_orbit.h) fitted to the covered samples within
// fit_window_s of the run: the state, and from 11 hours of samples on the
// sun pressure and the pole's tilt too. A run whose fit lies farther than
// integrated_fit_worst_rms_m from those samples is left out, and named in
// the track's integrated_runs_refused.
struct Extrapolation {
    double widening_s = 0;
    double weight = 1;
    bool integrated = false;
    double fit_window_s = 12 * 3600.0;
    // Integrated samples before the first covered one or after the last
    // (one side's data only) weigh this much; those of gaps `weight`.
    double end_weight = 1;
    // Integrated samples also this far past the end of the last fit
    // interval, beyond widening_s: the days a set is made for.
    double forward_s = 0;
    // Where fewer hours pin them down: the sun pressure (1e-7 m/s^2 is what
    // a navigation satellite of any system shows, bench/truth.md) and the
    // pole's tilt the integrated orbit keeps.
    double prior_sun_pressure_km_per_s2 = 1e-10;
    std::array<double, 2> prior_pole_tilt_rad{};
};

// An integrated orbit whose fit lies farther than this (rms) from the
// covered samples it was fitted to is not used: the broadcast positions
// themselves disagree, or the forces do not hold them.
inline constexpr double integrated_fit_worst_rms_m = 50.0;

// The pole's tilt (polar motion, the same for every satellite of a day)
// from the satellites' long arcs: for each of the first `most` satellites
// whose covered samples (every step_s) in the last 12 hours of its span
// span 11 hours or more, the integrated orbit fitted to them with the sun
// pressure and the tilt (and lying within integrated_fit_worst_rms_m of
// them); the median of each component, when three or more did. GLONASS
// ephemerides are not taken: their 30-minute state vectors fit a day's
// orbit less well than the Keplerian systems' ephemerides.
std::optional<std::array<double, 2>> pole_tilt_of_long_arcs(
    const std::vector<const std::vector<BroadcastEphemeris>*>& satellites, double gps_utc_offset_s,
    std::size_t most = 8, double step_s = 600);

// The Earth-fixed state at the reference time by the orbit's own model, the
// velocity by central differences over one second.
EarthFixedState reference_state(const BroadcastEphemeris& ephemeris);

// Samples every step_s over [from, to] on a grid through epoch_gps_seconds,
// each from ephemeris_for, or extrapolated or integrated (a sample that
// none covers is left out); the point at the epoch is track.toa_index. Timed from the
// epoch of `epoch_of` with GPS-UTC = gps_utc_offset_s, turned into TEME with
// UT1-UTC = ut1_utc_s.
AlmanacTrack broadcast_track(const std::vector<BroadcastEphemeris>& ephemerides, double epoch_gps_seconds,
                             double from_gps_seconds, double to_gps_seconds, double gps_utc_offset_s, double ut1_utc_s,
                             const tle::ElementSet& epoch_of, double step_s = 600, Extrapolation extrapolation = {});

} // namespace orbit
