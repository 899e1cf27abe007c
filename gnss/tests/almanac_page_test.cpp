#include "gnss/almanac_page.h"
#include "gnss/constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string e(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10E", value);
    return text;
}

// An Oncore receiver's example page (satellite 1, toa 144) as integers; the
// values are those its YUMA record has always shown.
gnss::AlmanacPage example_page() {
    gnss::AlmanacPage p;
    p.prn = 1;
    p.health = 0;
    p.eccentricity = 0x2710;
    p.toa = 0x90;
    p.delta_i = 0x0A3D;
    p.omega_dot = -694;
    p.sqrt_a = 0xA10D8E;
    p.omega0 = 0x3F1234;
    p.omega = -8388607;
    p.m0 = -4194304;
    p.af0 = 19;
    p.af1 = -1;
    p.week = 62;
    return p;
}

TEST(AlmanacPageScaling, ExamplePage) {
    gnss::AlmanacRecord r = gnss::almanac_record(example_page());
    EXPECT_EQ(r.prn, 1);
    EXPECT_EQ(r.health, 0);
    EXPECT_EQ(r.week, 62);
    EXPECT_EQ(e(r.eccentricity), "4.7683715820E-03");
    EXPECT_EQ(e(r.time_of_applicability), "5.8982400000E+05");
    EXPECT_EQ(e(r.inclination), "9.5818312282E-01");
    EXPECT_EQ(e(r.rate_of_right_ascension), "-7.9317589610E-09");
    EXPECT_EQ(e(r.sqrt_a), "5.1536943359E+03");
    EXPECT_EQ(e(r.right_ascension_at_toa), "1.5479978369E+00");
    EXPECT_EQ(e(r.argument_of_perigee), "-3.1415922791E+00");
    EXPECT_EQ(e(r.mean_anomaly), "-1.5707963268E+00");
    EXPECT_EQ(e(r.af0), "1.8119812012E-05");
    EXPECT_EQ(e(r.af1), "-3.6379788071E-12");
}

TEST(AlmanacPageScaling, FieldExtremes) {
    gnss::AlmanacPage p;
    p.omega0 = -(1 << 23);  // -1 semicircle
    p.omega = (1 << 23) - 1;
    p.delta_i = -32768;     // 0.30 - 0.0625 semicircles
    p.sqrt_a = 0xFFFFFF;
    p.eccentricity = 0xFFFF;
    p.toa = 255;
    p.af0 = -1024;          // 11-bit extremes
    p.af1 = 1023;
    gnss::AlmanacRecord r = gnss::almanac_record(p);
    EXPECT_EQ(r.right_ascension_at_toa, -gnss::gps_pi);
    EXPECT_NE(r.right_ascension_at_toa, -M_PI);
    EXPECT_NEAR(r.argument_of_perigee, gnss::gps_pi * (1 - 0x1p-23), 1e-15);
    EXPECT_NEAR(r.inclination, 0.2375 * gnss::gps_pi, 1e-15);
    EXPECT_EQ(r.sqrt_a, 8191.99951171875);
    EXPECT_EQ(r.eccentricity, 65535 * 0x1p-21);
    EXPECT_EQ(r.time_of_applicability, 1044480.0);
    EXPECT_EQ(r.af0, -0x1p-10);
    EXPECT_EQ(r.af1, 1023 * 0x1p-38);
}

// Every angle is pi * degrees / 180 in that order, the digits almanac
// files have always carried: for some counts a product in another order
// lands one unit in the last place away, and the eleventh digit of the
// YUMA line shows it (OMEGA0 1197495 is one such count).
TEST(AlmanacPageScaling, AnglesByWayOfDegrees) {
    for (std::int32_t count : {1197495, -1197495, 2121701, 7671956, -(1 << 23), (1 << 23) - 1, 0x3F1234}) {
        gnss::AlmanacPage p;
        p.omega0 = count;
        double degrees = std::ldexp(static_cast<double>(count), -23) * 180.0;
        EXPECT_EQ(gnss::almanac_record(p).right_ascension_at_toa, gnss::gps_pi * degrees / 180.0) << count;
    }
    gnss::AlmanacPage p;
    p.omega0 = 1197495;
    EXPECT_NE(gnss::almanac_record(p).right_ascension_at_toa, std::ldexp(1197495.0, -23) * gnss::gps_pi);
}

} // namespace
