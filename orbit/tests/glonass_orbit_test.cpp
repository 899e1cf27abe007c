#include "orbit/glonass_almanac.h"
#include "orbit/glonass_orbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

double distance_m(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Slot 3 at 00:15 and 00:45 UTC of 2012-10-31, as the IGS daily file
// (brdc3050.12g) gives them; tb on any scale, 1800 s apart.
gnss::GlonassEphemeris slot_3(double reference_s, std::array<double, 3> p, std::array<double, 3> v,
                              std::array<double, 3> a) {
    gnss::GlonassEphemeris e;
    e.slot = 3;
    e.frequency_channel = 5;
    e.reference_gps_seconds = reference_s;
    e.position_km = p;
    e.velocity_km_per_s = v;
    e.acceleration_km_per_s2 = a;
    return e;
}
const gnss::GlonassEphemeris at_0015 = slot_3(900, {-2.380982128906e+04, -8.908935546875e+03, 2.209434082031e+03},
                                              {2.289457321167e-01, 2.536134719849e-01, 3.556049346924e+00},
                                              {-3.725290298462e-09, 9.313225746155e-10, -1.862645149231e-09});
const gnss::GlonassEphemeris at_0045 = slot_3(2700, {-2.261202880859e+04, -8.311363281250e+03, 8.442449218750e+03},
                                              {1.100064277649e+00, 3.686943054199e-01, 3.324668884277e+00},
                                              {-2.793967723846e-09, 9.313225746155e-10, -1.862645149231e-09});

TEST(GlonassOrbit, ConsecutiveRecordsAgreeAtTheirMidpointAndAtEachOther) {
    // Forward from one tb and back from the next: the same point within 10 m.
    EXPECT_LT(distance_m(orbit::position_ecef_m(at_0015, 1800), orbit::position_ecef_m(at_0045, 1800)), 10);
    // Over the whole 30 minutes each record reaches the other's state.
    EXPECT_LT(distance_m(orbit::position_ecef_m(at_0015, 2700), orbit::position_ecef_m(at_0045, 2700)), 20);
    EXPECT_LT(distance_m(orbit::position_ecef_m(at_0045, 900), orbit::position_ecef_m(at_0015, 900)), 20);
    // At tb the state is the record's own.
    EXPECT_EQ(orbit::glonass_state_at(at_0015, 900).position_km, at_0015.position_km);
}

TEST(GlonassOrbit, StepsOfAMinuteAreConvergedAndTheIntegrationRunsBothWays) {
    orbit::GlonassState fine = orbit::glonass_state_at(at_0015, 900 + 3600, 5);
    orbit::GlonassState coarse = orbit::glonass_state_at(at_0015, 900 + 3600);
    EXPECT_LT(distance_m(fine.position_km, coarse.position_km) * 1000, 1.0);  // within a metre over an hour

    // Back from an hour later to tb gives the record again.
    gnss::GlonassEphemeris later = at_0015;
    later.reference_gps_seconds = 900 + 3600;
    later.position_km = coarse.position_km;
    later.velocity_km_per_s = coarse.velocity_km_per_s;
    EXPECT_LT(distance_m(orbit::glonass_state_at(later, 900).position_km, at_0015.position_km) * 1000, 0.01);

    // An arc of more than ten days is not integrated.
    EXPECT_TRUE(std::isnan(orbit::position_ecef_m(at_0015, 900 + 11 * 86400.0)[0]));
    EXPECT_TRUE(std::isnan(orbit::position_ecef_m(at_0015, std::nan(""))[0]));
}

// The worked example of the almanac algorithm in the GLONASS interface
// documents: day N^A = 1452 of the interval, the state on day 1453 at
// 51300 s (UTC(SU)). Positions in m, velocities in m/s as the example gives
// them.
gnss::GlonassAlmanac example_almanac() {
    const double pi = std::numbers::pi;
    gnss::GlonassAlmanac a;
    a.slot = 1;
    a.day_in_four_years = 1452;
    a.four_year_interval = 3;  // 2004..2007: day 1452 is 2007-12-22
    a.first_node_time_s = 33571.625;
    a.first_node_longitude_rad = -0.293967247009277 * pi;
    a.inclination_correction_rad = 0.00987052917480469 * pi;  // from 63 degrees (64.8 - 0.00012947082519531 pi)
    a.draconic_period_correction_s = -2655.98046875;           // from 43200 s (40544 + 0.01953125)
    a.draconic_period_rate_s_per_rev = 6.103515625e-05;
    a.eccentricity = 0.000432968139648438;
    a.argument_of_perigee_rad = 0.57867431640625 * pi;
    return a;
}

TEST(GlonassAlmanac, TheInterfaceDocumentsWorkedExample) {
    gnss::GlonassAlmanac a = example_almanac();
    double since_node = 86400.0 + 51300.0 - 33571.625;  // 104128.375 s
    orbit::GlonassState s = orbit::glonass_almanac_state(a, since_node);
    EXPECT_NEAR(s.position_km[0] * 1000, 10697116.4874360654, 1e-3);
    EXPECT_NEAR(s.position_km[1] * 1000, 21058292.4241863210, 1e-3);
    EXPECT_NEAR(s.position_km[2] * 1000, -9635679.33963303405, 1e-3);
    EXPECT_NEAR(s.velocity_km_per_s[0] * 1000, -686.100809921691084, 1e-5);
    EXPECT_NEAR(s.velocity_km_per_s[1] * 1000, -1136.54864124521881, 1e-5);
    EXPECT_NEAR(s.velocity_km_per_s[2] * 1000, -3249.98587740305799, 1e-5);

    // The same instant through the dated form: 2004-01-01 is day 8761 after
    // 1980-01-06, day 1452 of the interval 1451 days later; UTC(SU) runs 3 h
    // ahead of UTC.
    double node_utc = orbit::glonass_almanac_node_utc_seconds(a);
    EXPECT_DOUBLE_EQ(node_utc, (8761.0 + 1451.0) * 86400.0 + 33571.625 - 10800.0);
    auto p = orbit::glonass_almanac_position_ecef_m(a, node_utc + since_node);
    EXPECT_NEAR(p[0], 10697116.4874360654, 1e-3);

    a.day_in_four_years = 0;  // no date received
    EXPECT_TRUE(std::isnan(orbit::glonass_almanac_node_utc_seconds(a)));
}

// Almanac and ephemeris of the same slots as an M10 receiver heard them in
// Moscow on 2023-06-28 (day 1275 of the interval 2020..2023; strings 1 to 4
// and 6 to 15 of gpsd's capture ublox-glo.log, decoded by hand with their
// scale factors): the
// ephemerides at tb = 63900 s of the UTC(SU) day, the almanacs from their
// first ascending node of the same day. The almanac lies within a few
// kilometres of the broadcast orbit around tb.
TEST(GlonassAlmanac, FollowsTheBroadcastOrbitOfTheSameSlot) {
    const double pi = std::numbers::pi;
    struct Slot {
        int slot;
        // Almanac: lambda, delta i, omega (semicircles), epsilon, t_lambda, delta T, delta T dot.
        double node_sc, inclination_sc, perigee_sc, eccentricity, node_time_s, period_s, period_rate;
        // Ephemeris at tb.
        std::array<double, 3> p_km, v_km_per_s, a_km_per_s2;
    };
    const Slot slots[] = {
        {3, 0.9925632476806641, 0.009800910949707031, -0.686676025390625, 0.00199127197265625, 14427.65625,
         -2655.79296875, 0.00018310546875, {9336.40380859375, 7143.52197265625, 22690.50244140625},
         {-2.7470569610595703, 1.4233474731445312, 0.6785259246826172}, {0.0, 0.0, -1.862645149230957e-09}},
        {11, -0.2924537658691406, 0.008990287780761719, -0.68951416015625, 0.0005950927734375, 12143.6875,
         -2656.19140625, -0.0009765625, {-10708.8828125, -4394.46142578125, 22742.1943359375},
         {0.03284263610839844, -3.110353469848633, -0.5875778198242188},
         {0.0, -1.862645149230957e-09, -9.313225746154785e-10}},
    };
    const double tb = 63900;
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.slot);
        gnss::GlonassAlmanac a;
        a.slot = s.slot;
        a.first_node_longitude_rad = s.node_sc * pi;
        a.inclination_correction_rad = s.inclination_sc * pi;
        a.argument_of_perigee_rad = s.perigee_sc * pi;
        a.eccentricity = s.eccentricity;
        a.first_node_time_s = s.node_time_s;
        a.draconic_period_correction_s = s.period_s;
        a.draconic_period_rate_s_per_rev = s.period_rate;
        gnss::GlonassEphemeris e;
        e.reference_gps_seconds = tb;  // timed here in seconds of the UTC(SU) day
        e.position_km = s.p_km;
        e.velocity_km_per_s = s.v_km_per_s;
        e.acceleration_km_per_s2 = s.a_km_per_s2;
        for (double t : {tb - 3600, tb, tb + 3600}) {
            orbit::GlonassState from_almanac = orbit::glonass_almanac_state(a, t - s.node_time_s);
            orbit::GlonassState broadcast = orbit::glonass_state_at(e, t);
            EXPECT_LT(distance_m(from_almanac.position_km, broadcast.position_km), 2.0) << t;  // km: 0.6 and 1.2 at tb
            EXPECT_LT(distance_m(from_almanac.velocity_km_per_s, broadcast.velocity_km_per_s), 0.001) << t;  // km/s
        }
    }
}

} // namespace
