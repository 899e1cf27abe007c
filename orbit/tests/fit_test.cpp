#include "orbit/accuracy.h"
#include "orbit/fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace {

// PRN 01 of the USCG almanac of GPS week 2146
// (tests/data/yuma/almanac.yuma.week0098.503808.txt) and the plain element
// set kelbrin writes for it with GPS-UTC = 18 s.
orbit::AlmanacElements prn01() {
    orbit::AlmanacElements a;
    a.eccentricity = 0.1043367386E-001;
    a.time_of_applicability_s = 503808;
    a.inclination_rad = 0.9830983264;
    a.rate_of_right_ascension_rad_per_s = -0.8126052768E-008;
    a.sqrt_a_m = 5153.636719;
    a.right_ascension_at_week_rad = -0.1811562776E+001;
    a.argument_of_perigee_rad = 0.819713119;
    a.mean_anomaly_rad = -0.1115765419E+001;
    a.full_gps_week = 2146;
    return a;
}

orbit::TwoLineElements plain_set() {
    auto read = orbit::read_two_line_elements(
        "1 00001U 00  0  0 21057.83090278  .00000000  00000-0  00000-0 0  0006",
        "2 00001  56.3274  47.2669 0104337  46.9661 296.0714  2.00567882 00001");
    return std::get<orbit::TwoLineElements>(read);
}

TEST(Accuracy, PlainSetAgainstItsAlmanacAsAnIndependentSgp4SeesIt) {
    orbit::AlmanacTrack track = orbit::almanac_track(prn01(), 18, plain_set());
    ASSERT_EQ(track.points.size(), 433u);
    EXPECT_EQ(track.toa_index, 216u);
    EXPECT_NEAR(track.points[216].minutes_since_epoch, 0, 1e-4);
    EXPECT_NEAR(track.points[0].minutes_since_epoch, -4320, 1e-4);

    // Figures of python3-sgp4 with the almanac orbit written independently.
    orbit::Accuracy accuracy = orbit::measure_accuracy(plain_set(), track);
    EXPECT_EQ(accuracy.error, orbit::Sgp4Error::none);
    EXPECT_NEAR(accuracy.distance_at_toa_km, 12.353273, 1e-5);
    EXPECT_NEAR(accuracy.rms_km, 20.983625, 1e-5);
    EXPECT_NEAR(accuracy.worst_km, 41.512967, 1e-5);
    EXPECT_EQ(accuracy.points, 433u);
}

TEST(Fit, RealRecordConvergesFarCloserThanThePlainSet) {
    orbit::TwoLineElements plain = plain_set();
    orbit::AlmanacTrack track = orbit::almanac_track(prn01(), 18, plain);
    orbit::FitResult fit = orbit::fit_mean_elements(plain, track);
    ASSERT_EQ(fit.outcome, orbit::FitOutcome::converged);
    EXPECT_LE(fit.iterations, 10);

    orbit::Accuracy accuracy = orbit::measure_accuracy(fit.elements, track);
    EXPECT_EQ(accuracy.error, orbit::Sgp4Error::none);
    EXPECT_LT(accuracy.distance_at_toa_km, 1.5);
    EXPECT_LT(accuracy.rms_km, 1.5);
    // Epoch, identity and drag terms stay the start set's.
    EXPECT_EQ(fit.elements.epoch_year, plain.epoch_year);
    EXPECT_EQ(fit.elements.epoch_day, plain.epoch_day);
    EXPECT_EQ(fit.elements.catalogue_number, 1);
    EXPECT_EQ(fit.elements.bstar, 0);
    EXPECT_EQ(fit.elements.mean_motion_dot, 0);

    // From a circular start (no perigee at all, the same mean longitude)
    // the fit reaches the same set.
    orbit::TwoLineElements circular = plain;
    circular.eccentricity = 0;
    circular.argument_of_perigee_deg = 0;
    circular.mean_anomaly_deg = plain.mean_anomaly_deg + plain.argument_of_perigee_deg - 360;
    orbit::FitResult again = orbit::fit_mean_elements(circular, track);
    ASSERT_EQ(again.outcome, orbit::FitOutcome::converged);
    EXPECT_NEAR(again.elements.eccentricity, fit.elements.eccentricity, 2e-7);
    EXPECT_NEAR(again.elements.argument_of_perigee_deg, fit.elements.argument_of_perigee_deg, 2e-4);
    EXPECT_NEAR(again.elements.mean_motion_rev_per_day, fit.elements.mean_motion_rev_per_day, 2e-8);
    EXPECT_NEAR(orbit::measure_accuracy(again.elements, track).rms_km, accuracy.rms_km, 1e-3);
}

TEST(Fit, ElementsThePropagatorRefusesAreNoFit) {
    orbit::TwoLineElements plain = plain_set();
    orbit::AlmanacTrack track = orbit::almanac_track(prn01(), 18, plain);
    orbit::TwoLineElements hopeless = plain;
    hopeless.mean_motion_rev_per_day = 0;
    orbit::FitResult fit = orbit::fit_mean_elements(hopeless, track);
    EXPECT_EQ(fit.outcome, orbit::FitOutcome::refused);
    EXPECT_NE(fit.error, orbit::Sgp4Error::none);
}

} // namespace
