#include "convert/almanac_finish.h"
#include "convert/tests/worked_example.h"

#include "time/time_scales.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace convert;

AlmanacCandidate candidate_of_prn_7() {
    AlmanacCandidate c;
    c.values = test_support::worked_example();
    c.name = "PRN 7";
    c.bad_sqrt_a = "bad SQRT(A) of PRN 7";
    c.bad_week = "no epoch for PRN 7";
    return c;
}

struct TestRun {
    time_scale::OffsetSetting offset;
    time_scale::LeapSecondTable leap_seconds = time_scale::load_leap_seconds();
    satellites::Identities identities;
    std::vector<double> ut1_asked;  // the epochs (UTC seconds) UT1-UTC was asked for

    AlmanacSetting setting(std::optional<std::int64_t> full_week, bool fit) {
        return {2024, &offset, &leap_seconds, full_week, fit, 1,
                [this](double epoch_utc) {
                    ut1_asked.push_back(epoch_utc);
                    return time_scale::Ut1Utc{-0.125, time_scale::Ut1Origin::none, "test"};
                },
                &identities};
    }
};

// A record without an orbit or without an epoch an element set can hold is
// refused with the candidate's own line, and no set is made.
TEST(FinishAlmanacSet, RefusalsAreTheCandidatesOwnLines) {
    TestRun run;
    AlmanacCandidate no_orbit = candidate_of_prn_7();
    no_orbit.values.sqrt_a = 0;
    EXPECT_EQ(finish_almanac_set(no_orbit, run.setting(std::nullopt, false)).refusal, "bad SQRT(A) of PRN 7");
    // Week 4090 (2058-05) is past the last year an element set dates.
    AlmanacCandidate late = candidate_of_prn_7();
    late.values.week = 4090 % 1024;
    FinishedAlmanacSet finished = finish_almanac_set(late, run.setting(4090, false));
    EXPECT_EQ(finished.refusal, "no epoch for PRN 7");
    EXPECT_TRUE(finished.set.lines.lines.empty());
}

// UT1-UTC is asked once, at the set's epoch in UTC, and only for a fit; the
// fit is turned by the value given.
TEST(FinishAlmanacSet, UT1IsAskedOnlyForAFitAtTheEpoch) {
    TestRun run;
    FinishedAlmanacSet plain = finish_almanac_set(candidate_of_prn_7(), run.setting(std::nullopt, false));
    ASSERT_FALSE(plain.refusal);
    EXPECT_TRUE(run.ut1_asked.empty());
    EXPECT_FALSE(plain.ut1);
    EXPECT_FALSE(plain.set.lines.lines.empty());

    FinishedAlmanacSet fitted = finish_almanac_set(candidate_of_prn_7(), run.setting(std::nullopt, true));
    ASSERT_FALSE(fitted.refusal);
    ASSERT_EQ(run.ut1_asked.size(), 1u);
    const Conversion& c = fitted.conversion;
    EXPECT_DOUBLE_EQ(run.ut1_asked[0],
                     static_cast<double>(c.instant - time_scale::gps_epoch_instant) - c.gps_utc_offset);
    EXPECT_DOUBLE_EQ(c.ut1_utc, -0.125);
    ASSERT_TRUE(fitted.set.lines.fit);
    // The record's epoch is its time of applicability in week 261 of the
    // clock's era (2024: full week 2309).
    EXPECT_EQ(c.full_week, 2309);
}

} // namespace
