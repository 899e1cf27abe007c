#include "convert/fit_tally.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace convert;

RecordFit fitted(int prn, double sum_of_squares_km2, std::size_t points) {
    orbit::Accuracy accuracy;
    accuracy.sum_of_squares_km2 = sum_of_squares_km2;
    accuracy.points = points;
    accuracy.rms_km = std::sqrt(sum_of_squares_km2 / points);
    return {prn, Outcome::fitted({}, accuracy)};
}

// The rms is over every sample of the fitted sets (not the mean of their
// rms); plain and refused records count in no figure; the worst is the first
// of the largest rms.
TEST(FitTally, RmsOverAllSamplesOfTheFittedSetsOnly) {
    std::vector<RecordFit> fits{
        fitted(1, 4.0, 1),                                   // rms 2
        {2, Outcome::plain({}, "the fit is no better")},
        fitted(3, 27.0, 3),                                  // rms 3
        {4, Outcome::refused("SGP4 refuses it")},
        fitted(5, 9.0, 1),                                   // rms 3 too: not the worst
    };
    FitTally tally = tally_fits(fits);
    EXPECT_EQ(tally.fitted, 3);
    EXPECT_DOUBLE_EQ(tally.rms_km, std::sqrt(40.0 / 5));
    ASSERT_NE(tally.worst, nullptr);
    EXPECT_EQ(tally.worst->prn, 3);

    FitTally none = tally_fits({{2, Outcome::plain({}, "why")}});
    EXPECT_EQ(none.fitted, 0);
    EXPECT_EQ(none.worst, nullptr);
    EXPECT_EQ(none.rms_km, 0);
}

} // namespace
