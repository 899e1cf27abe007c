// Samples of broadcast ephemerides: each from the nearest ephemeris whose
// fit interval holds it, and where none does, extrapolated from the
// nearest whose widened interval holds it, at the extrapolated weight.
#include "orbit/broadcast_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A circular GPS orbit with its reference time at `toe`.
orbit::BroadcastEphemeris ephemeris(double toe, double mean_anomaly_rad) {
    orbit::KeplerianOrbit o;
    o.reference_gps_seconds = toe;
    o.reference_seconds_of_week = std::fmod(toe, 604800);
    o.sqrt_a_m = 5153.6;
    o.inclination_rad = 0.96;
    o.mean_anomaly_rad = mean_anomaly_rad;
    return orbit::BroadcastEphemeris{o};
}

TEST(BroadcastTrack, GapsAndEndsAreExtrapolatedOnlyWhenAskedAndAtTheirWeight) {
    const double day = 2146 * 604800.0 + 86400;
    // Two ephemeris valid +-2 h, at 10:00 and 20:00: a gap from 12:00 to
    // 18:00. The second one's mean anomaly is off, so that each sample
    // shows which ephemeris gave it.
    std::vector<orbit::BroadcastEphemeris> ephemerides = {ephemeris(day + 10 * 3600, 0.5),
                                                          ephemeris(day + 20 * 3600, 0.6)};
    tle::ElementSet epoch_of;
    epoch_of.epoch_year = 2021;
    epoch_of.epoch_day = 60;
    const double from = day + 4 * 3600, to = day + 26 * 3600, epoch = day + 20 * 3600;

    orbit::AlmanacTrack plain = orbit::broadcast_track(ephemerides, epoch, from, to, 18, 0, epoch_of, 3600);
    EXPECT_EQ(plain.points.size(), 10u);  // 08..12 and 18..22 h
    for (const auto& p : plain.points) EXPECT_EQ(p.weight, 1);

    orbit::AlmanacTrack widened =
        orbit::broadcast_track(ephemerides, epoch, from, to, 18, 0, epoch_of, 3600, {3 * 3600.0, 0.25});
    ASSERT_EQ(widened.points.size(), 21u);  // 05..25 h: the gap closed, each end 3 h longer
    int extrapolated = 0;
    for (std::size_t i = 0; i < widened.points.size(); ++i) {
        const auto& p = widened.points[i];
        double hour = (p.minutes_since_epoch - widened.points[widened.toa_index].minutes_since_epoch) / 60 + 20;
        bool inside = (hour >= 7.99 && hour <= 12.01) || (hour >= 17.99 && hour <= 22.01);
        EXPECT_EQ(p.weight, inside ? 1 : 0.25) << hour;
        extrapolated += !inside;
    }
    EXPECT_EQ(extrapolated, 11);
    // The sample at 15 h, as far from both reference times, comes from the
    // first; the one at 16 h from the second.
    auto position_at = [&](double hour) {
        return orbit::track_point(orbit::position_ecef_m(ephemerides[hour < 15.5 ? 0 : 1], day + hour * 3600),
                                  day + hour * 3600, 18, orbit::epoch_utc_seconds_since_gps_epoch(epoch_of), 0);
    };
    for (double hour : {15.0, 16.0}) {
        auto expected = position_at(hour);
        auto at = std::find_if(widened.points.begin(), widened.points.end(), [&](const auto& p) {
            return std::fabs(p.minutes_since_epoch - expected.minutes_since_epoch) < 1e-6;
        });
        ASSERT_NE(at, widened.points.end()) << hour;
        EXPECT_EQ(at->teme_km, expected.teme_km) << hour;
    }
}

} // namespace
