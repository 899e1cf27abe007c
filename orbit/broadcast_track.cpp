#include "orbit/broadcast_track.h"

#include "orbit/glonass_orbit.h"

#include <algorithm>
#include <cmath>

namespace orbit {

std::array<double, 3> position_ecef_m(const BroadcastEphemeris& ephemeris, double gps_seconds) {
    return std::visit([gps_seconds](const auto& o) { return position_ecef_m(o, gps_seconds); }, ephemeris.orbit);
}

const BroadcastEphemeris* ephemeris_for(const std::vector<BroadcastEphemeris>& ephemerides, double gps_seconds,
                                        double widening_s) {
    const BroadcastEphemeris* best = nullptr;
    double best_distance = 0;
    for (const BroadcastEphemeris& e : ephemerides) {
        double distance = std::fabs(gps_seconds - reference_gps_seconds(e));
        if (distance > e.fit_half_interval_s + widening_s) continue;
        if (!best || distance < best_distance) {
            best = &e;
            best_distance = distance;
        }
    }
    return best;
}

CoveredSpan covered_span(const std::vector<BroadcastEphemeris>& ephemerides) {
    CoveredSpan span;
    bool first = true;
    for (const BroadcastEphemeris& e : ephemerides) {
        double from = reference_gps_seconds(e) - e.fit_half_interval_s;
        double to = reference_gps_seconds(e) + e.fit_half_interval_s;
        span.from_gps_seconds = first ? from : std::min(span.from_gps_seconds, from);
        span.to_gps_seconds = first ? to : std::max(span.to_gps_seconds, to);
        first = false;
    }
    return span;
}

EarthFixedState reference_state(const BroadcastEphemeris& ephemeris) {
    double t = reference_gps_seconds(ephemeris);
    auto before = position_ecef_m(ephemeris, t - 1), now = position_ecef_m(ephemeris, t),
         after = position_ecef_m(ephemeris, t + 1);
    EarthFixedState state;
    state.gps_seconds = t;
    for (int i = 0; i < 3; ++i) {
        state.position_km[i] = now[i] / 1000;
        state.velocity_km_per_s[i] = (after[i] - before[i]) / 2000;
    }
    return state;
}

std::optional<std::array<double, 2>> pole_tilt_of_long_arcs(
    const std::vector<const std::vector<BroadcastEphemeris>*>& satellites, double gps_utc_offset_s, std::size_t most,
    double step_s) {
    std::vector<double> x, y;
    for (const std::vector<BroadcastEphemeris>* ephemerides : satellites) {
        if (x.size() >= most) break;
        if (ephemerides->empty() ||
            std::holds_alternative<gnss::GlonassEphemeris>(ephemerides->front().orbit))
            continue;
        CoveredSpan span = covered_span(*ephemerides);
        std::vector<double> times;
        std::vector<std::array<double, 3>> positions;
        for (double t = std::ceil((span.to_gps_seconds - 12 * 3600.0) / step_s) * step_s; t <= span.to_gps_seconds;
             t += step_s)
            if (const BroadcastEphemeris* e = ephemeris_for(*ephemerides, t)) {
                times.push_back(t);
                positions.push_back(position_ecef_m(*e, t));
            }
        if (times.size() < 3 || times.back() - times.front() < 11 * 3600.0) continue;
        const BroadcastEphemeris* nearest = ephemeris_for(*ephemerides, (times.front() + times.back()) / 2, 1e12);
        EarthFixedState start = reference_state(*nearest);
        start.sun_pressure_km_per_s2 = Extrapolation{}.prior_sun_pressure_km_per_s2;
        double rms_m = 0;
        EarthFixedState fitted = fitted_state(start, times, positions, gps_utc_offset_s, true, &rms_m);
        if (!(rms_m <= integrated_fit_worst_rms_m)) continue;
        x.push_back(fitted.pole_tilt_rad[0]);
        y.push_back(fitted.pole_tilt_rad[1]);
    }
    if (x.size() < 3) return std::nullopt;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    return std::array<double, 2>{median(x), median(y)};
}

AlmanacTrack broadcast_track(const std::vector<BroadcastEphemeris>& ephemerides, double epoch_gps_seconds,
                             double from_gps_seconds, double to_gps_seconds, double gps_utc_offset_s, double ut1_utc_s,
                             const tle::ElementSet& epoch_of, double step_s, Extrapolation extrapolation) {
    struct Sample {
        double gps_seconds;
        std::array<double, 3> ecef_m;
        double weight;
        bool covered;  // by an ephemeris' own model
        long k;
        bool placed = false;
    };
    std::vector<Sample> samples;
    const double covered_to = covered_span(ephemerides).to_gps_seconds;
    long first = static_cast<long>(std::ceil((from_gps_seconds - epoch_gps_seconds) / step_s));
    long last = static_cast<long>(std::floor((to_gps_seconds - epoch_gps_seconds) / step_s));
    for (long k = first; k <= last; ++k) {
        double gps_seconds = epoch_gps_seconds + k * step_s;
        if (const BroadcastEphemeris* e = ephemeris_for(ephemerides, gps_seconds)) {
            samples.push_back({gps_seconds, position_ecef_m(*e, gps_seconds), 1, true, k});
        } else if (extrapolation.integrated && extrapolation.widening_s > 0) {
            bool forward = gps_seconds > covered_to && gps_seconds <= covered_to + extrapolation.forward_s;
            if (forward || ephemeris_for(ephemerides, gps_seconds, extrapolation.widening_s))
                samples.push_back({gps_seconds, {}, extrapolation.weight, false, k});
        } else if (extrapolation.widening_s > 0) {
            if (const BroadcastEphemeris* e = ephemeris_for(ephemerides, gps_seconds, extrapolation.widening_s))
                samples.push_back({gps_seconds, position_ecef_m(*e, gps_seconds), extrapolation.weight, true, k});
        }
    }
    AlmanacTrack track;
    // Each run of samples not covered, from an orbit fitted to the covered
    // ones around it.
    for (std::size_t begin = 0; begin < samples.size();) {
        if (samples[begin].covered) {
            ++begin;
            continue;
        }
        std::size_t end = begin;
        while (end < samples.size() && !samples[end].covered) ++end;
        double from = samples[begin].gps_seconds - extrapolation.fit_window_s;
        double to = samples[end - 1].gps_seconds + extrapolation.fit_window_s;
        std::vector<double> times, run_times;
        std::vector<std::array<double, 3>> positions;
        for (const Sample& s : samples)
            if (s.covered && s.gps_seconds >= from && s.gps_seconds <= to) {
                times.push_back(s.gps_seconds);
                positions.push_back(s.ecef_m);
            }
        for (std::size_t i = begin; i < end; ++i) run_times.push_back(samples[i].gps_seconds);
        // Started from the ephemeris nearest to the run's middle.
        double middle = (samples[begin].gps_seconds + samples[end - 1].gps_seconds) / 2;
        const BroadcastEphemeris* nearest = ephemeris_for(ephemerides, middle, 1e12);
        std::vector<std::array<double, 3>> run_positions;
        if (nearest && times.size() >= 3) {
            EarthFixedState start = reference_state(*nearest);
            start.sun_pressure_km_per_s2 = extrapolation.prior_sun_pressure_km_per_s2;
            start.pole_tilt_rad = extrapolation.prior_pole_tilt_rad;
            // The covered samples on one side of a run within fit_window_s of
            // it span a step less than the window.
            bool long_arc = times.back() - times.front() >= extrapolation.fit_window_s - 3600.0;
            double rms_m = 0;
            EarthFixedState fitted = fitted_state(start, times, positions, gps_utc_offset_s, long_arc, &rms_m);
            if (rms_m <= integrated_fit_worst_rms_m)
                run_positions = integrated_positions_ecef_m(fitted, run_times, gps_utc_offset_s);
            else
                track.integrated_runs_refused.push_back({samples[begin].gps_seconds, samples[end - 1].gps_seconds, rms_m});
        }
        // Placed, or left out when nothing is near enough to fit.
        bool at_an_end = begin == 0 || end == samples.size();
        if (!run_positions.empty())
            for (std::size_t i = begin; i < end; ++i) {
                samples[i].placed = true;
                if (at_an_end) samples[i].weight = extrapolation.end_weight;
                samples[i].ecef_m = run_positions[i - begin];
            }
        begin = end;
    }
    double epoch_utc = epoch_utc_seconds_since_gps_epoch(epoch_of);
    for (const Sample& s : samples) {
        if (!s.covered && !s.placed) continue;
        if (s.k == 0) track.toa_index = track.points.size();
        track.points.push_back(track_point(s.ecef_m, s.gps_seconds, gps_utc_offset_s, epoch_utc, ut1_utc_s));
        track.points.back().weight = s.weight;
    }
    return track;
}

} // namespace orbit
