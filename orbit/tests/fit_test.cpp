#include "orbit/accuracy.h"
#include "orbit/equinoctial.h"
#include "orbit/fit.h"
#include "orbit/frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <variant>

namespace {

constexpr double degrees_per_radian = 180 / std::numbers::pi;
constexpr double gps_utc_offset_s = 18;

double degrees_0_360(double radians) {
    double degrees = std::fmod(radians * degrees_per_radian, 360.0);
    return degrees < 0 ? degrees + 360 : degrees;
}

// A record of GPS week 2146 at toa 503808 s; angles in degrees.
orbit::AlmanacElements record(double eccentricity, double inclination_deg, double sqrt_a_m, double node_deg,
                              double perigee_deg, double anomaly_deg, double node_rate_rad_per_s) {
    orbit::AlmanacElements a;
    a.eccentricity = eccentricity;
    a.time_of_applicability_s = 503808;
    a.inclination_rad = inclination_deg / degrees_per_radian;
    a.rate_of_right_ascension_rad_per_s = node_rate_rad_per_s;
    a.sqrt_a_m = sqrt_a_m;
    a.right_ascension_at_week_rad = node_deg / degrees_per_radian;
    a.argument_of_perigee_rad = perigee_deg / degrees_per_radian;
    a.mean_anomaly_rad = anomaly_deg / degrees_per_radian;
    a.full_gps_week = 2146;
    return a;
}

// The plain set of a record as kelbrin makes it: the almanac's elements
// taken as mean elements at the toa's UTC instant, the node turned from
// its Earth-fixed longitude into a right ascension by the sidereal angle.
tle::ElementSet plain_set_of(const orbit::AlmanacElements& a) {
    using namespace std::chrono;
    double utc_days = (orbit::time_of_applicability_gps_seconds(a) - gps_utc_offset_s) / 86400;
    sys_days day = sys_days(year{1980} / January / 6) + days(static_cast<long>(std::floor(utc_days)));
    year_month_day date(day);
    tle::ElementSet s;
    s.catalogue_number = 1;
    s.epoch_year = static_cast<int>(date.year());
    s.epoch_day = static_cast<double>((day - sys_days(date.year() / January / 1)).count()) + 1 +
                  (utc_days - std::floor(utc_days));
    double node_ecef = a.right_ascension_at_week_rad - orbit::gps_earth_rotation_rad_per_s * a.time_of_applicability_s;
    s.inclination_deg = a.inclination_rad * degrees_per_radian;
    s.right_ascension_deg = degrees_0_360(node_ecef + orbit::gmst_rad(orbit::julian_date_of_gps_epoch + utc_days));
    s.eccentricity = a.eccentricity;
    s.argument_of_perigee_deg = degrees_0_360(a.argument_of_perigee_rad);
    s.mean_anomaly_deg = degrees_0_360(a.mean_anomaly_rad);
    double semi_major_axis_m = a.sqrt_a_m * a.sqrt_a_m;
    s.mean_motion_rev_per_day = std::sqrt(orbit::gps_earth_gravity_m3_per_s2 / std::pow(semi_major_axis_m, 3)) *
                                86400 / (2 * std::numbers::pi);
    return s;
}

// The set with the digits its two lines carry.
tle::ElementSet as_written(tle::ElementSet s) {
    auto round_to = [](double v, double digit) { return std::round(v / digit) * digit; };
    s.inclination_deg = round_to(s.inclination_deg, 1e-4);
    s.right_ascension_deg = round_to(s.right_ascension_deg, 1e-4);
    s.eccentricity = round_to(s.eccentricity, 1e-7);
    s.argument_of_perigee_deg = round_to(s.argument_of_perigee_deg, 1e-4);
    s.mean_anomaly_deg = round_to(s.mean_anomaly_deg, 1e-4);
    s.mean_motion_rev_per_day = round_to(s.mean_motion_rev_per_day, 1e-8);
    return s;
}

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

tle::ElementSet plain_set() {
    auto read = tle::read_element_lines(
        "1 00001U 00  0  0 21057.83090278  .00000000  00000-0  00000-0 0  0006",
        "2 00001  56.3274  47.2669 0104337  46.9661 296.0714  2.00567882 00001");
    return std::get<tle::ElementSet>(read);
}

TEST(Accuracy, PlainSetAgainstItsAlmanacAsAnIndependentSgp4SeesIt) {
    orbit::AlmanacTrack track = orbit::almanac_track(prn01(), 18, 0, plain_set());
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

TEST(Fit, ThePlainSetOfAConstructedRecordIsTheOneKelbrinWrites) {
    tle::ElementSet made = as_written(plain_set_of(prn01())), written = plain_set();
    EXPECT_EQ(made.epoch_year, written.epoch_year);
    EXPECT_NEAR(made.epoch_day, written.epoch_day, 1e-8);
    EXPECT_NEAR(made.inclination_deg, written.inclination_deg, 1e-9);
    EXPECT_NEAR(made.right_ascension_deg, written.right_ascension_deg, 1e-4);
    EXPECT_NEAR(made.eccentricity, written.eccentricity, 1e-12);
    EXPECT_NEAR(made.argument_of_perigee_deg, written.argument_of_perigee_deg, 1e-9);
    EXPECT_NEAR(made.mean_anomaly_deg, written.mean_anomaly_deg, 1e-9);
    EXPECT_NEAR(made.mean_motion_rev_per_day, written.mean_motion_rev_per_day, 1e-8);
}

TEST(Fit, RealRecordConvergesFarCloserThanThePlainSet) {
    tle::ElementSet plain = plain_set();
    orbit::AlmanacTrack track = orbit::almanac_track(prn01(), 18, 0, plain);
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
    EXPECT_EQ(fit.elements.bstar_per_earth_radius, 0);
    EXPECT_EQ(fit.elements.mean_motion_dot_rev_per_day2, 0);

    // From a circular start (no perigee at all, the same mean longitude)
    // the fit reaches the same set.
    tle::ElementSet circular = plain;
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
    tle::ElementSet plain = plain_set();
    orbit::AlmanacTrack track = orbit::almanac_track(prn01(), 18, 0, plain);
    tle::ElementSet hopeless = plain;
    hopeless.mean_motion_rev_per_day = 0;
    orbit::FitResult fit = orbit::fit_mean_elements(hopeless, track);
    EXPECT_EQ(fit.outcome, orbit::FitOutcome::refused);
    EXPECT_NE(fit.error, orbit::Sgp4Error::none);
}

// 24-hour and 12-hour orbits: sqrt(A) of a sidereal day's and of half of it.
constexpr double sqrt_a_24_hours = 6493.4;
constexpr double sqrt_a_12_hours = 5153.6;

TEST(Fit, ConstructedRecordsAtEveryInclinationFitFarCloserThanTheirPlainSets) {
    struct Case {
        const char* name;
        orbit::AlmanacElements almanac;
        double fitted_rms_km;  // held to; measured in brackets, with the plain set's
    } cases[] = {
        // Measured 1.75 km (plain 20.4 km).
        {"geostationary-like, e = 0, i = 0", record(0, 0, sqrt_a_24_hours, 57.3, 114.6, 171.9, 0), 2.0},
        // Measured 1.07 km (plain 52.4 km).
        {"retrograde equatorial, i = 180", record(0, 180, sqrt_a_12_hours, 0, 0, 0, 0), 2.0},
        // Measured 2.97 km (plain 107 km): with the node drifting as the
        // Earth's oblateness drives it at this height, the fit lands where
        // the model's lunar-solar terms, which divide by sin i, are rough.
        {"retrograde equatorial, i = 180, drifting node", record(0, 180, sqrt_a_12_hours, -103.1, 45.8, -63.0, 1.366e-8),
         3.5},
        // Measured 8.56 km (plain 35.4 km): the model's short-period terms
        // at e = 0.3 are what the Keplerian almanac orbit lacks.
        {"eccentric, e = 0.3", record(0.3, 55, sqrt_a_12_hours, -103.1, 45.8, -63.0, -8e-9), 9.0},
        // Measured 5.20 km (plain 35.4 km).
        {"QZSS-like, e = 0.075, i = 41", record(0.075, 41, sqrt_a_24_hours, -103.1, 45.8, -63.0, -2.05e-9), 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tle::ElementSet plain = plain_set_of(c.almanac);
        orbit::AlmanacTrack track = orbit::almanac_track(c.almanac, gps_utc_offset_s, 0, plain);
        orbit::Accuracy before = orbit::measure_accuracy(plain, track);
        ASSERT_EQ(before.error, orbit::Sgp4Error::none);

        orbit::FitResult fit = orbit::fit_mean_elements(plain, track);
        EXPECT_EQ(fit.outcome, orbit::FitOutcome::converged);
        const tle::ElementSet& s = fit.elements;
        EXPECT_GE(s.inclination_deg, 0);
        EXPECT_LE(s.inclination_deg, 180);
        EXPECT_GE(s.eccentricity, 0);
        for (double angle : {s.right_ascension_deg, s.argument_of_perigee_deg, s.mean_anomaly_deg}) {
            EXPECT_GE(angle, 0);
            EXPECT_LT(angle, 360);
        }
        // Judged as written, as kelbrin judges it.
        orbit::Accuracy after = orbit::measure_accuracy(as_written(s), track);
        ASSERT_EQ(after.error, orbit::Sgp4Error::none);
        EXPECT_LT(after.rms_km, c.fitted_rms_km) << "plain " << before.rms_km << " km";
        EXPECT_LT(after.rms_km, before.rms_km / 4);
    }
}

TEST(Fit, EquinoctialElementsGiveBackWhatTheSetDefines) {
    // On inclined, eccentric orbits, prograde and retrograde (each through
    // both factors at 90 degrees), the set comes back and propagates as
    // before. At i = 0 or 180 degrees the node is undefined, at e = 0 the
    // perigee: the mean longitude (M + w + f node) comes back, and the
    // longitude of perigee (w + f node) where e > 0. (SGP4/SDP4 itself is
    // not regular there: it propagates an undefined angle as it is given.)
    struct Case {
        double inclination_deg, eccentricity;
        int factor;
    } cases[] = {{1, 0.01, 1},  {90, 0.01, 1}, {90, 0.01, -1}, {179, 0.01, -1}, {20, 0.3, 1},
                 {0, 0.01, 1},  {180, 0.01, -1}, {55, 0, 1},   {135, 0, -1}};
    auto turn = [](double degrees) { return std::fmod(degrees + 720, 360.0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inclination_deg) + " deg, e " + std::to_string(c.eccentricity) + ", factor " +
                     std::to_string(c.factor));
        tle::ElementSet s = plain_set();
        s.inclination_deg = c.inclination_deg;
        s.eccentricity = c.eccentricity;
        tle::ElementSet back = orbit::with_equinoctial(s, orbit::equinoctial_from(s, c.factor));
        EXPECT_NEAR(back.inclination_deg, s.inclination_deg, 1e-9);
        EXPECT_NEAR(back.eccentricity, s.eccentricity, 1e-15);
        EXPECT_EQ(back.mean_motion_rev_per_day, s.mean_motion_rev_per_day);
        bool node_defined = c.inclination_deg != 0 && c.inclination_deg != 180;
        bool perigee_defined = c.eccentricity != 0;
        auto perigee_longitude = [&c](const tle::ElementSet& e) {
            return e.argument_of_perigee_deg + c.factor * e.right_ascension_deg;
        };
        if (node_defined) {
            EXPECT_NEAR(back.right_ascension_deg, s.right_ascension_deg, 1e-9);
        }
        if (perigee_defined) {
            EXPECT_NEAR(turn(perigee_longitude(back)), turn(perigee_longitude(s)), 1e-9);
        }
        EXPECT_NEAR(turn(perigee_longitude(back) + back.mean_anomaly_deg), turn(perigee_longitude(s) + s.mean_anomaly_deg),
                    1e-9);
        if (!node_defined || !perigee_defined) continue;
        orbit::Sgp4 original(s), again(back);
        for (double minutes : {0.0, 700.0, 4000.0}) {
            auto p = original.at(minutes).teme.position_km, q = again.at(minutes).teme.position_km;
            EXPECT_LT(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 1e-6) << minutes << " min";
        }
    }
}

TEST(Fit, ARecordTheModelCannotFollowIsNotConvergedButKeepsItsBestElements) {
    // e = 0.1 at i = 180: the model's long-period terms divide by 1 + cos i
    // and its lunar-solar ones by sin i, so the steps keep wandering.
    orbit::AlmanacElements almanac = record(0.1, 180, sqrt_a_12_hours, -28.6479, 74.4845, 45.8366, 0);
    tle::ElementSet plain = plain_set_of(almanac);
    orbit::AlmanacTrack track = orbit::almanac_track(almanac, gps_utc_offset_s, 0, plain);
    orbit::FitResult fit = orbit::fit_mean_elements(plain, track);
    EXPECT_EQ(fit.outcome, orbit::FitOutcome::not_converged);
    EXPECT_EQ(fit.iterations, orbit::max_fit_iterations);
    // No step raised the sum of squares on the way.
    EXPECT_LT(orbit::measure_accuracy(fit.elements, track).sum_of_squares_km2,
              orbit::measure_accuracy(plain, track).sum_of_squares_km2);
}

TEST(Fit, AStartThatAlreadyFollowsTheTrackIsReturnedUnchanged) {
    // The track of a record as the plain set itself propagates it: no step
    // can lower a sum of squares of zero, so the fitted set is no better
    // and kelbrin keeps the plain one.
    orbit::AlmanacElements almanac = record(0.01, 55, sqrt_a_12_hours, -103.1, 45.8, -63.0, -8e-9);
    tle::ElementSet plain = plain_set_of(almanac);
    orbit::AlmanacTrack track = orbit::almanac_track(almanac, gps_utc_offset_s, 0, plain);
    orbit::Sgp4 propagator(plain);
    for (orbit::TrackPoint& point : track.points) point.teme_km = propagator.at(point.minutes_since_epoch).teme.position_km;

    orbit::FitResult fit = orbit::fit_mean_elements(plain, track);
    EXPECT_EQ(fit.outcome, orbit::FitOutcome::converged);
    for (auto field : {&tle::ElementSet::inclination_deg, &tle::ElementSet::right_ascension_deg,
                       &tle::ElementSet::eccentricity, &tle::ElementSet::argument_of_perigee_deg,
                       &tle::ElementSet::mean_anomaly_deg, &tle::ElementSet::mean_motion_rev_per_day})
        EXPECT_EQ(fit.elements.*field, plain.*field);
    EXPECT_EQ(orbit::measure_accuracy(fit.elements, track).rms_km, 0);
}

} // namespace

namespace {

TEST(Fit, PointsCountWithTheirWeights) {
    // The almanac's track with every other point moved 50 km: at full
    // weight the moved points pull the fit kilometres off the true points;
    // at a weight of 1e-9 they are as good as absent.
    tle::ElementSet plain = plain_set();
    orbit::AlmanacTrack clean = orbit::almanac_track(prn01(), 18, 0, plain);
    orbit::AlmanacTrack spoilt = clean;
    for (std::size_t i = 0; i < spoilt.points.size(); i += 2) spoilt.points[i].teme_km[2] += 50;
    orbit::AlmanacTrack kept;  // the true points alone
    for (std::size_t i = 1; i < clean.points.size(); i += 2) kept.points.push_back(clean.points[i]);

    orbit::FitResult reference = orbit::fit_mean_elements(plain, kept);
    ASSERT_EQ(reference.outcome, orbit::FitOutcome::converged);
    double reference_rms = orbit::measure_accuracy(reference.elements, kept).rms_km;

    orbit::FitResult heavy = orbit::fit_mean_elements(plain, spoilt);
    ASSERT_NE(heavy.outcome, orbit::FitOutcome::refused);
    EXPECT_GT(orbit::measure_accuracy(heavy.elements, kept).rms_km, reference_rms + 10);

    for (std::size_t i = 0; i < spoilt.points.size(); i += 2) spoilt.points[i].weight = 1e-9;
    orbit::FitResult light = orbit::fit_mean_elements(plain, spoilt);
    ASSERT_EQ(light.outcome, orbit::FitOutcome::converged);
    EXPECT_NEAR(orbit::measure_accuracy(light.elements, kept).rms_km, reference_rms, 0.01);
}

} // namespace
