#include "convert/plain_sidereal.h"
#include "time/time_scales.h"

#include <gtest/gtest.h>

namespace {

using namespace convert;
using time_scale::tle_epoch_of;
using time_scale::utc_epoch_day;

TEST(PlainSidereal, AnglesAndJulianDates) {
    EXPECT_EQ(radians_to_degrees(3.141592654), 180.0);
    EXPECT_EQ(modulus(-1, 360), 359);
    EXPECT_EQ(modulus(725, 360), 5);
    EXPECT_EQ(julian_date_january0(1980), 2444238.5);
    EXPECT_EQ(julian_date_january0(2000), 2451543.5);
    EXPECT_EQ(julian_date_january0(2024), 2460309.5);
    EXPECT_NEAR(plain_sidereal_angle(0, 1.5), 280.46061837, 5e-9);
    EXPECT_NEAR(plain_sidereal_angle(80, 6.0), 104.74203630, 5e-9);
    double day = utc_epoch_day(tle_epoch_of(1712853504).epoch_day, 30.10524);
    EXPECT_NEAR(plain_sidereal_angle(24, day), 89.86061545, 5e-9);
    double radians = plain_sidereal_time(24102.69298490);
    EXPECT_GE(radians, 0);
    EXPECT_LT(radians, stored_two_pi);
}

} // namespace
