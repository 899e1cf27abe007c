#include "kelbrin/sgp4_check.h"

#include "convert/record_conversion.h"
#include "kelbrin/tle_writer.h"
#include "orbit/sgp4.h"
#include "orbit/two_line_elements.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kelbrin;
using namespace satellites;
using namespace time_scale;

std::string lines_of(double eccentricity, double sqrt_a, double mean_anomaly) {
    convert::RecordValues v;
    v.prn = 7;
    v.eccentricity = eccentricity;
    v.time_of_applicability = 405504;
    v.inclination = 0.9612345678;
    v.sqrt_a = sqrt_a;
    v.right_ascension_at_toa = 2.345678901;
    v.argument_of_perigee = 0.87654321;
    v.mean_anomaly = mean_anomaly;
    v.week = 261;
    return element_set_lines(convert::convert_values(v, 2024, OffsetSetting{}).set, XrefTable{});
}

// The model's verdict on the lines as written, at the epoch first and then
// a day at a time outwards.
TEST(Sgp4Check, SetsTheModelRefusesAreNamedWithItsReason) {
    struct Case { const char* what; std::string lines; const char* refusal; };
    const Case cases[] = {
        {"a GPS orbit", lines_of(0.005, 5153.6543, -2.468), nullptr},
        {"a high eccentric orbit", lines_of(0.95, 20000, 0), nullptr},
        {"eccentricity 0.9999999", lines_of(0.9999999, 5153.6543, -2.468), "perturbed eccentricity out of range"},
        {"eccentricity 0.99", lines_of(0.99, 5153.6543, -2.468), "semi-latus rectum negative at epoch +1 d"},
        {"perigee inside the Earth", lines_of(0.1, 2526, 0), "satellite decayed"},
        {"no element lines", "GPS PRN=07\n", "no element lines"},
        {"a line 2 out of form", "GPS PRN=07\n" + lines_of(0.005, 5153.6543, -2.468).substr(11, 70) + "2 00007\n",
         "unreadable: "},
    };
    for (const Case& c : cases) {
        std::optional<std::string> refusal = sgp4_refusal(c.lines);
        if (!c.refusal) EXPECT_EQ(refusal, std::nullopt) << c.what;
        else if (std::string(c.refusal).ends_with(": ")) EXPECT_TRUE(refusal && refusal->starts_with(c.refusal)) << c.what;
        else EXPECT_EQ(refusal.value_or("accepted"), c.refusal) << c.what;
    }
}

// A perigee just above the Earth: the model accepts the set at the epoch and
// at each whole day, and refuses it between them, as trackers would meet it.
TEST(Sgp4Check, ALowPerigeeIsFollowedBetweenTheWholeDays) {
    for (double eccentricity : {0.0, 0.01}) {
        std::string lines = lines_of(eccentricity, 2526, -2.468);
        std::size_t first = lines.find('\n'), second = lines.find('\n', first + 1);
        auto read = orbit::read_two_line_elements(std::string_view(lines).substr(first + 1, second - first - 1),
                                                  std::string_view(lines).substr(second + 1));
        const orbit::Sgp4 propagator(std::get<orbit::TwoLineElements>(read));
        for (int day = -checked_days_around_epoch; day <= checked_days_around_epoch; ++day)
            EXPECT_EQ(propagator.at(day * 1440.0).error, orbit::Sgp4Error::none) << eccentricity << " " << day;
        std::optional<std::string> refusal = sgp4_refusal(lines);
        ASSERT_TRUE(refusal) << eccentricity;
        EXPECT_TRUE(refusal->starts_with("satellite decayed at epoch ")) << *refusal;
        EXPECT_TRUE(refusal->ends_with(" d")) << *refusal;
    }
}

} // namespace
