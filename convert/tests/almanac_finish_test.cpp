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

// The loop writes a set only when nothing refused it, and gives the OMM file
// every set the record and the fit did not refuse.
TEST(FinishAlmanacSet, ARefusalOfTheRecordLeavesNoMessage) {
    TestRun run;
    FinishedAlmanacSet written = finish_almanac_set(candidate_of_prn_7(), run.setting(std::nullopt, false));
    EXPECT_FALSE(written.refused());
    ASSERT_NE(written.omm_message(), nullptr);
    EXPECT_EQ(written.omm_message(), &written.set.message);
    EXPECT_FALSE(written.qzss);
    EXPECT_DOUBLE_EQ(written.epoch_gps_seconds(),
                     static_cast<double>(written.conversion.instant - time_scale::gps_epoch_instant));

    AlmanacCandidate no_orbit = candidate_of_prn_7();
    no_orbit.values.sqrt_a = 0;
    FinishedAlmanacSet refused = finish_almanac_set(no_orbit, run.setting(std::nullopt, false));
    EXPECT_EQ(refused.refused(), "bad SQRT(A) of PRN 7");
    EXPECT_EQ(refused.omm_message(), nullptr);

    AlmanacCandidate qzss = candidate_of_prn_7();
    qzss.values.prn = 193;
    EXPECT_TRUE(finish_almanac_set(qzss, run.setting(std::nullopt, false)).qzss);
}

// The era of the almanac weeks: the source's own, with what gave it, else
// the week given on the command line.
TEST(FinishAlmanacSet, TheEraIsTheSourcesOwnElseTheWeekGiven) {
    SourceSets sets;
    AlmanacEra given = almanac_era(sets, 1843);
    EXPECT_EQ(given.full_week, 1843);
    EXPECT_TRUE(given.from.empty());
    EXPECT_FALSE(almanac_era(sets, std::nullopt).full_week);
    sets.almanac_week = 2100;
    sets.almanac_week_from = "the newest GPS ephemeris";
    AlmanacEra own = almanac_era(sets, 1843);
    EXPECT_EQ(own.full_week, 2100);
    EXPECT_EQ(own.from, "the newest GPS ephemeris");
}

} // namespace
