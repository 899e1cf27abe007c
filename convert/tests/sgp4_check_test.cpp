#include "convert/sgp4_check.h"

#include "orbit/sgp4.h"
#include "tle/read.h"
#include "tle/tests/sets.h"
#include "tle/write.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// PRN 7's lines with another orbit's shape and size.
std::string lines_of(double eccentricity, double mean_motion_rev_per_day, double mean_anomaly_deg) {
    tle::ElementSet s = prn_7_set();
    s.eccentricity = eccentricity;
    s.mean_motion_rev_per_day = mean_motion_rev_per_day;
    s.mean_anomaly_deg = mean_anomaly_deg;
    return tle::three_lines(s);
}

constexpr double gps_orbit = 2.00565829;        // rev/day, SQRT(A) 5153.6543
constexpr double beyond_gps = 0.03431728;       // SQRT(A) 20000
constexpr double at_the_surface = 17.03345529;  // SQRT(A) 2526: 6381 km

// The model's verdict on the lines as written, at the epoch first and then
// a day at a time outwards.
TEST(Sgp4Check, SetsTheModelRefusesAreNamedWithItsReason) {
    struct Case { const char* what; std::string lines; const char* refusal; };
    const Case cases[] = {
        {"a GPS orbit", lines_of(0.005, gps_orbit, 218.594), nullptr},
        {"a high eccentric orbit", lines_of(0.95, beyond_gps, 0), nullptr},
        {"eccentricity 0.9999999", lines_of(0.9999999, gps_orbit, 218.594), "perturbed eccentricity out of range"},
        {"eccentricity 0.99", lines_of(0.99, gps_orbit, 218.594), "semi-latus rectum negative at epoch +1 d"},
        {"perigee inside the Earth", lines_of(0.1, at_the_surface, 0), "satellite decayed"},
        {"no element lines", "GPS PRN=07\n", "no element lines"},
        {"a line 2 out of form", "GPS PRN=07\n" + lines_of(0.005, gps_orbit, 218.594).substr(11, 70) + "2 00007\n",
         "unreadable: "},
    };
    for (const Case& c : cases) {
        std::optional<std::string> refusal = convert::sgp4_refusal(c.lines);
        if (!c.refusal) EXPECT_EQ(refusal, std::nullopt) << c.what;
        else if (std::string(c.refusal).ends_with(": ")) EXPECT_TRUE(refusal && refusal->starts_with(c.refusal)) << c.what;
        else EXPECT_EQ(refusal.value_or("accepted"), c.refusal) << c.what;
    }
}

// A perigee just above the Earth: the model accepts the set at the epoch and
// at each whole day, and refuses it between them, as trackers would meet it.
TEST(Sgp4Check, ALowPerigeeIsFollowedBetweenTheWholeDays) {
    for (double eccentricity : {0.0, 0.01}) {
        std::string lines = lines_of(eccentricity, at_the_surface, 218.594);
        const orbit::Sgp4 propagator(std::get<tle::ElementSet>(tle::read_three_lines(lines)));
        for (int day = -convert::checked_days_around_epoch; day <= convert::checked_days_around_epoch; ++day)
            EXPECT_EQ(propagator.at(day * 1440.0).error, orbit::Sgp4Error::none) << eccentricity << " " << day;
        std::optional<std::string> refusal = convert::sgp4_refusal(lines);
        ASSERT_TRUE(refusal) << eccentricity;
        EXPECT_TRUE(refusal->starts_with("satellite decayed at epoch ")) << *refusal;
        EXPECT_TRUE(refusal->ends_with(" d")) << *refusal;
    }
}

} // namespace
