// The integrated orbit (orbit/integrated_orbit.h) and the samples it gives
// a broadcast fit (orbit/broadcast_track.h), against real broadcast
// ephemerides: a station's day (ESBC00DNK, 2020-06-25, every system), where
// the integrated orbit fitted to some hours of a satellite's ephemerides is
// judged in the hours after its data breaks off, where its later
// ephemerides say where it was (to a metre or two).
#include "orbit/broadcast_track.h"
#include "orbit/frames.h"
#include "orbit/integrated_orbit.h"
#include "rinex/navigation_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <string>
#include <variant>
#include <vector>

namespace {

using Ephemerides = std::vector<orbit::BroadcastEphemeris>;

double distance_m(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

std::map<std::string, Ephemerides> station_day() {
    auto result = rinex::read_navigation_file(CONVERT_TEST_DATA_DIR "/rinex/ESBC00DNK_R_20201770000_01D_MN.rnx.gz");
    std::map<std::string, Ephemerides> out;
    if (auto* why = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *why;
        return out;
    }
    for (const gnss::Ephemeris& e : std::get<rinex::NavigationFile>(result).ephemerides)
        if (e.system != 'R') out[std::string(1, e.system) + std::to_string(100 + e.prn).substr(1)].push_back(e.broadcast);
    for (auto& [prn, list] : out)
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return orbit::reference_gps_seconds(a) < orbit::reference_gps_seconds(b);
        });
    return out;
}

// The first stretch of at least `hours` that the ephemerides cover without
// a break (sampled every 10 minutes), as its first and last time; none: 0, 0.
std::pair<double, double> covered_stretch(const Ephemerides& list, double hours) {
    auto span = orbit::covered_span(list);
    double begin = 0;
    for (double t = std::ceil(span.from_gps_seconds / 600) * 600; t <= span.to_gps_seconds; t += 600) {
        if (!orbit::ephemeris_for(list, t)) {
            begin = 0;
            continue;
        }
        if (begin == 0) begin = t;
        if (t - begin >= hours * 3600 && !orbit::ephemeris_for(list, t + 600)) return {begin, t};
    }
    return {0, 0};
}

TEST(IntegratedOrbit, FittedToHoursOfEphemeridesItFollowsTheLaterOnes) {
    auto day = station_day();
    ASSERT_GE(day.size(), 80u);
    int judged = 0;
    double integrated_sum = 0, extrapolated_sum = 0;
    for (const auto& [name, list] : day) {
        auto [begin, end] = covered_stretch(list, 10);
        if (begin == 0) continue;
        std::vector<double> times;
        std::vector<std::array<double, 3>> positions;
        for (double t = begin; t <= end; t += 600) {
            times.push_back(t);
            positions.push_back(orbit::position_ecef_m(*orbit::ephemeris_for(list, t), t));
        }
        const orbit::BroadcastEphemeris& newest_fitted = *orbit::ephemeris_for(list, end);
        orbit::EarthFixedState fitted =
            orbit::fitted_state(orbit::reference_state(newest_fitted), times, positions, 18, true);
        // Over the hours fitted: the broadcast orbit's own metre or two,
        // and the force model's.
        auto over = orbit::integrated_positions_ecef_m(fitted, times, 18);
        double sum = 0;
        for (std::size_t i = 0; i < times.size(); ++i) sum += std::pow(distance_m(over[i], positions[i]), 2);
        EXPECT_LT(std::sqrt(sum / times.size()), 10.0) << name;
        // The later ephemerides' reference times 2 to 8 hours on; the
        // newest fitted ephemeris' own model extrapolated there beside.
        for (const orbit::BroadcastEphemeris& later : list) {
            double t = orbit::reference_gps_seconds(later);
            if (t < end + 2 * 3600 || t > end + 8 * 3600) continue;
            auto truth = orbit::position_ecef_m(later, t);
            double integrated = distance_m(orbit::integrated_positions_ecef_m(fitted, {t}, 18)[0], truth);
            double extrapolated = distance_m(orbit::position_ecef_m(newest_fitted, t), truth);
            EXPECT_LT(integrated, 150) << name << " " << (t - end) / 3600 << " h on";
            integrated_sum += integrated * integrated;
            extrapolated_sum += extrapolated * extrapolated;
            ++judged;
        }
    }
    ASSERT_GE(judged, 100);
    // Measured: 49 m rms against 170 m.
    EXPECT_LT(std::sqrt(integrated_sum / judged), 80);
    EXPECT_LT(integrated_sum, extrapolated_sum / 4);
}

// A gap cut into a satellite's ephemerides: the integrated samples bridge
// it close to the ephemerides cut out, at the gap's weight; after the last
// ephemeris they run on at the end weight; none come before the first.
TEST(IntegratedOrbit, BroadcastTrackBridgesAGapAndRunsOnAfterTheLast) {
    auto day = station_day();
    int bridged = 0;
    for (const auto& [name, list] : day) {
        auto [begin, end] = covered_stretch(list, 12);
        if (begin == 0) continue;
        // The ephemerides of the stretch, less those of 3 to 9 hours in.
        Ephemerides kept, cut;
        double gap_from = begin + 3 * 3600, gap_to = begin + 9 * 3600;
        for (const auto& e : list) {
            double t = orbit::reference_gps_seconds(e);
            if (t < begin - 3600 || t > end + 3600) continue;
            (t > gap_from && t < gap_to ? cut : kept).push_back(e);
        }
        if (cut.empty()) continue;
        tle::ElementSet epoch_of;
        epoch_of.epoch_year = 2020;
        epoch_of.epoch_day = 177;
        auto span = orbit::covered_span(kept);
        orbit::Extrapolation bridge{12 * 3600.0, 0.9, true};
        bridge.end_weight = 0.4;
        auto track = orbit::broadcast_track(kept, span.to_gps_seconds, span.from_gps_seconds,
                                            span.to_gps_seconds + 4 * 3600, 18, 0, epoch_of, 600, bridge);
        double epoch_utc = orbit::epoch_utc_seconds_since_gps_epoch(epoch_of);
        int gap_samples = 0, after_samples = 0;
        for (const auto& p : track.points) {
            double utc = epoch_utc + p.minutes_since_epoch * 60;
            double t = utc + 18;
            ASSERT_GE(t, span.from_gps_seconds - 1) << name;
            if (orbit::ephemeris_for(kept, t)) {
                EXPECT_EQ(p.weight, 1) << name;
            } else if (t > span.to_gps_seconds) {
                EXPECT_EQ(p.weight, 0.4) << name;
                ++after_samples;
            } else {
                EXPECT_EQ(p.weight, 0.9) << name;
                auto ecef = orbit::ecef_from_teme({p.teme_km[0] * 1000, p.teme_km[1] * 1000, p.teme_km[2] * 1000},
                                                  orbit::gmst_rad(orbit::julian_date_of_gps_epoch + utc / 86400));
                const orbit::BroadcastEphemeris* truth = orbit::ephemeris_for(cut, t);
                if (truth) {
                    EXPECT_LT(distance_m(ecef, orbit::position_ecef_m(*truth, t)), 100) << name;
                }
                ++gap_samples;
            }
        }
        EXPECT_GE(gap_samples, 3) << name;
        EXPECT_EQ(after_samples, 24) << name;
        ++bridged;
    }
    EXPECT_GE(bridged, 8);
}

// The pole's tilt from the long arcs of the station's day agrees with what
// the integrated orbit fitted to CODE's precise orbit of the same day found
// (bench/truth.md: 0.39 to 0.46 and 0.13 to 0.16 arc seconds), and is
// not taken from too few arcs.
TEST(IntegratedOrbit, PoleTiltOfTheLongArcsIsTheDaysPolarMotion) {
    std::vector<const Ephemerides*> all;
    auto day = station_day();
    for (const auto& [prn, list] : day) all.push_back(&list);
    auto tilt = orbit::pole_tilt_of_long_arcs(all, 18);
    ASSERT_TRUE(tilt.has_value());
    const double arcsecond = M_PI / 180 / 3600;
    std::printf("pole tilt %.3f %.3f arc seconds\n", (*tilt)[0] / arcsecond, (*tilt)[1] / arcsecond);
    EXPECT_NEAR((*tilt)[0] / arcsecond, 0.42, 0.08);
    EXPECT_NEAR((*tilt)[1] / arcsecond, 0.145, 0.08);
    EXPECT_FALSE(orbit::pole_tilt_of_long_arcs({all[0], all[1]}, 18).has_value());
}

} // namespace
