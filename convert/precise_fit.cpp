#include "convert/precise_fit.h"

#include "orbit/fit.h"
#include "orbit/frames.h"
#include "orbit/osculating_elements.h"
#include "orbit/sgp4.h"

#include <chrono>
#include <cmath>
#include <iterator>

namespace convert {
namespace {

// Earth's gravitational constant (km^3/s^2), WGS 72 as SGP4 takes it
// (Spacetrack Report No. 3).
constexpr double mu_km3_s2 = 398600.8;

orbit::TrackPoint teme_point(const EcefSamples::value_type& sample, double gps_utc_offset_s, double ut1_utc_s,
                             double epoch_utc) {
    std::array<double, 3> m{sample.second[0] * 1000, sample.second[1] * 1000, sample.second[2] * 1000};
    return orbit::track_point(m, sample.first, gps_utc_offset_s, epoch_utc, ut1_utc_s);
}

} // namespace

void set_epoch_utc(tle::ElementSet& elements, double utc_seconds) {
    using namespace std::chrono;
    double days = std::floor(utc_seconds / 86400);
    sys_days day = sys_days(1980y / January / 6) + std::chrono::days(static_cast<long>(days));
    year_month_day date(day);
    sys_days january_1 = date.year() / January / 1;
    elements.epoch_year = static_cast<int>(date.year());
    elements.epoch_day = (day - january_1).count() + 1 + (utc_seconds - days * 86400) / 86400;
}

orbit::AlmanacTrack precise_track(const EcefSamples& samples, double gps_utc_offset_s, double ut1_utc_s,
                                  const tle::ElementSet& epoch_of) {
    double epoch_utc = orbit::epoch_utc_seconds_since_gps_epoch(epoch_of);
    orbit::AlmanacTrack track;
    for (const auto& sample : samples) track.points.push_back(teme_point(sample, gps_utc_offset_s, ut1_utc_s, epoch_utc));
    return track;
}

tle::ElementSet precise_start_set(const EcefSamples& samples, double gps_utc_offset_s, double ut1_utc_s,
                                  tle::ElementSet base) {
    auto end = std::prev(samples.end());
    auto before = std::prev(end);
    set_epoch_utc(base, end->first - gps_utc_offset_s);
    double epoch_utc = orbit::epoch_utc_seconds_since_gps_epoch(base);
    // One-sided difference over the last step, moved to the end by the
    // acceleration of the two-body orbit: good enough for a start.
    auto p1 = teme_point(*before, gps_utc_offset_s, ut1_utc_s, epoch_utc);
    auto p2 = teme_point(*end, gps_utc_offset_s, ut1_utc_s, epoch_utc);
    double dt = (p2.minutes_since_epoch - p1.minutes_since_epoch) * 60;
    std::array<double, 3> velocity{};
    double r = std::hypot(p2.teme_km[0], p2.teme_km[1], p2.teme_km[2]);
    for (int c = 0; c < 3; ++c)
        velocity[c] = (p2.teme_km[c] - p1.teme_km[c]) / dt - mu_km3_s2 * p2.teme_km[c] / (r * r * r) * dt / 2;
    return orbit::osculating_elements(base, p2.teme_km, velocity);
}

std::optional<tle::ElementSet> limit_set(const EcefSamples& samples, double gps_utc_offset_s, double ut1_utc_s) {
    if (samples.size() < 2) return std::nullopt;
    tle::ElementSet base;
    base.catalogue_number = 99999;
    tle::ElementSet start = precise_start_set(samples, gps_utc_offset_s, ut1_utc_s, base);
    orbit::FitResult fit = orbit::fit_mean_elements(start, precise_track(samples, gps_utc_offset_s, ut1_utc_s, start));
    if (fit.outcome == orbit::FitOutcome::refused) return std::nullopt;
    return fit.elements;
}

std::optional<double> ecef_rms_km(const tle::ElementSet& elements, const EcefSamples& samples, double gps_utc_offset_s,
                                  double ut1_utc_s) {
    if (samples.empty()) return std::nullopt;
    orbit::Sgp4 propagator(elements);
    double epoch_utc = orbit::epoch_utc_seconds_since_gps_epoch(elements);
    double squares = 0;
    for (const auto& [t, p] : samples) {
        double utc = t - gps_utc_offset_s;
        auto result = propagator.at((utc - epoch_utc) / 60);
        if (result.error != orbit::Sgp4Error::none) return std::nullopt;
        auto position = orbit::ecef_from_teme(result.teme.position_km,
                                              orbit::gmst_rad(orbit::julian_date_of_gps_epoch + (utc + ut1_utc_s) / 86400));
        double d = std::hypot(position[0] - p[0], position[1] - p[1], position[2] - p[2]);
        squares += d * d;
    }
    return std::sqrt(squares / static_cast<double>(samples.size()));
}

} // namespace convert
