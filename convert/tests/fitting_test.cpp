#include "convert/fitting.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

TEST(FitOption, RateOfRightAscensionOnlyWhenANumberStartsTheText) {
    EXPECT_DOUBLE_EQ(*convert::rate_value("  -0.8126052768E-008"), -0.8126052768E-008);
    EXPECT_DOUBLE_EQ(*convert::rate_value("\t+.5e-8 r/s"), 0.5e-8);
    EXPECT_DOUBLE_EQ(*convert::rate_value(" 0"), 0.0);
    for (const char* text : {"", "   ", "  not known", " -", " .", " -.e5", " E-8"})
        EXPECT_FALSE(convert::rate_value(std::string(text))) << '"' << text << '"';
    EXPECT_FALSE(convert::rate_value(std::nullopt));
}

// A record of GPS week 2146 (98 as read) at e = 0.1 and i = 180 degrees:
// the model's terms that divide by sin i and by 1 + cos i keep the fit's
// steps wandering, and the record keeps its plain set with that reason.
TEST(FitOption, ARecordWhoseFitDoesNotConvergeKeepsItsPlainSet) {
    convert::RecordValues values;
    values.prn = 7;
    values.eccentricity = 0.1;
    values.time_of_applicability = 503808;
    values.inclination = std::numbers::pi;
    values.sqrt_a = 5153.6;
    values.right_ascension_at_toa = -0.5;
    values.argument_of_perigee = 1.3;
    values.mean_anomaly = 0.8;
    values.week = 98;
    values.rate_of_right_ascension = 0;
    convert::Conversion conversion = convert::convert_values(values, 2021, time_scale::OffsetSetting{});
    ASSERT_EQ(conversion.problem, convert::ConversionProblem::none);
    ASSERT_EQ(conversion.full_week, 2146);

    convert::Outcome outcome = convert::choose_element_set(values, conversion, conversion.set);
    EXPECT_EQ(outcome.kind, convert::Outcome::Kind::plain);
    EXPECT_EQ(outcome.set.mean_anomaly_deg, conversion.set.mean_anomaly_deg);
    EXPECT_EQ(outcome.set.inclination_deg, conversion.set.inclination_deg);
    EXPECT_EQ(outcome.why, "the fit did not converge in 30 steps");
}

} // namespace
