// Moving an almanac to the current week: the same Earth-fixed positions at
// every time of week, and the clock's GPS week and time of week.
#include "tools/almanac_shift.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace oncore {
namespace {

// Earth-fixed position (m) of an almanac's satellite at a time of week,
// by the GPS user algorithm (IS-GPS-200 table 20-IV, almanac form).
std::array<double, 3> earth_fixed_position(const yuma::AlmanacRecord& r, double time_of_week) {
    constexpr double mu = 3.986005e14;
    constexpr double earth_rotation = 7.2921151467e-5;
    double a = r.sqrt_a * r.sqrt_a;
    double tk = time_of_week - r.time_of_applicability;
    double mean_anomaly = r.mean_anomaly + std::sqrt(mu / (a * a * a)) * tk;
    double eccentric_anomaly = mean_anomaly;
    for (int i = 0; i < 30; ++i) eccentric_anomaly = mean_anomaly + r.eccentricity * std::sin(eccentric_anomaly);
    double true_anomaly = std::atan2(std::sqrt(1 - r.eccentricity * r.eccentricity) * std::sin(eccentric_anomaly),
                                     std::cos(eccentric_anomaly) - r.eccentricity);
    double latitude = true_anomaly + r.argument_of_perigee;
    double radius = a * (1 - r.eccentricity * std::cos(eccentric_anomaly));
    double node = r.right_ascension_at_toa + (r.rate_of_right_ascension - earth_rotation) * tk -
                  earth_rotation * r.time_of_applicability;
    double x = radius * std::cos(latitude), y = radius * std::sin(latitude);
    return {x * std::cos(node) - y * std::cos(r.inclination) * std::sin(node),
            x * std::sin(node) + y * std::cos(r.inclination) * std::cos(node), y * std::sin(r.inclination)};
}

yuma::AlmanacRecord sample_record() {
    yuma::AlmanacRecord r;  // PRN 01 of samples/YUMA147.TXT
    r.prn = 1;
    r.eccentricity = 0.1134490967E-001;
    r.time_of_applicability = 589824;
    r.inclination = 0.9866037122;
    r.rate_of_right_ascension = -0.7726036106E-008;
    r.sqrt_a = 5153.626953;
    r.right_ascension_at_toa = -0.1663589057E+001;
    r.argument_of_perigee = 0.882028841;
    r.mean_anomaly = -0.1518744718E+001;
    r.week = 147;
    return r;
}

TEST(AlmanacShift, MovedAlmanacGivesTheSamePositionsAtEveryTimeOfWeek) {
    yuma::AlmanacRecord original = sample_record();
    for (double new_toa : {0.0, 12288.0, 319488.0, 602112.0}) {
        yuma::AlmanacRecord moved = moved_almanac({original}, 2449, new_toa).front();
        EXPECT_EQ(moved.week, 2449 % 1024);
        EXPECT_EQ(moved.time_of_applicability, new_toa);
        EXPECT_EQ(moved.eccentricity, original.eccentricity);
        EXPECT_EQ(moved.sqrt_a, original.sqrt_a);
        EXPECT_LE(std::abs(moved.mean_anomaly), M_PI);
        for (double time_of_week : {0.0, 100000.0, 400000.0, 604799.0}) {
            auto before = earth_fixed_position(original, time_of_week);
            auto after = earth_fixed_position(moved, time_of_week);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], before[k], 1e-3) << new_toa << " " << time_of_week;
        }
    }
    // The check can fail: a toa moved without the angles is another orbit.
    yuma::AlmanacRecord relabelled = original;
    relabelled.time_of_applicability = 12288;
    EXPECT_GT(std::abs(earth_fixed_position(relabelled, 0)[0] - earth_fixed_position(original, 0)[0]), 1e6);
}

TEST(AlmanacShift, GpsWeekAndToaOfTheClock) {
    // GPS week 2048 began at 2019-04-07 00:00:00 GPS, 18 s before the UTC midnight.
    constexpr std::int64_t week_2048_utc = 1554595200 - 18;
    GpsWeekTime start = gps_week_time(week_2048_utc, 18);
    EXPECT_EQ(start.week, 2048);
    EXPECT_EQ(start.seconds_of_week, 0);
    GpsWeekTime just_before = gps_week_time(week_2048_utc - 1, 18);
    EXPECT_EQ(just_before.week, 2047);
    EXPECT_EQ(just_before.seconds_of_week, 604799);
    // The toa: whole 4096-second units, at most 147 of them.
    EXPECT_EQ(toa_for(0), 0);
    EXPECT_EQ(toa_for(8191), 4096);
    EXPECT_EQ(toa_for(604799), 147 * 4096);
}

} // namespace
} // namespace oncore
