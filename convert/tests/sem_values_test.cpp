#include "convert/sem_values.h"

#include "convert/record_values.h"

#include <gtest/gtest.h>

namespace {

using namespace convert;
using namespace time_scale;

// PRN 01 of week 862 as the SEM file carries it
// (tests/data/sem/orekit_current_w862.al3).
sem::Header week_862() {
    sem::Header header;
    header.record_count = 31;
    header.week = 862;
    header.time_of_applicability = 319488;
    return header;
}

sem::Record prn_01() {
    sem::Record r;
    r.prn = 1;
    r.svn = 63;
    r.eccentricity = 5.10072708129883E-03;
    r.inclination_offset = 6.84547424316406E-03;
    r.rate_of_right_ascension = -2.48837750405073E-09;
    r.sqrt_a = 5.15360253906250E+03;
    r.right_ascension = -2.08778738975525E-01;
    r.argument_of_perigee = 1.46086812019348E-01;
    r.mean_anomaly = 4.55284833908081E-01;
    return r;
}

TEST(SemValues, SemicirclesBecomeTheRadiansOfTheYumaFile) {
    RecordValues v;
    ASSERT_EQ(sem_record_values(week_862(), prn_01(), v), std::nullopt);
    // The YUMA file of the same almanac (tests/data/yuma/orekit_week0862_2016-03.alm)
    // prints ten significant digits of each.
    EXPECT_EQ(v.prn, 1);
    EXPECT_EQ(v.week, 862);
    EXPECT_EQ(v.time_of_applicability, 319488.0);
    EXPECT_NEAR(v.eccentricity, 0.5100727081E-002, 1e-12);
    EXPECT_NEAR(v.inclination, 0.9639834877, 1e-10);
    ASSERT_TRUE(v.rate_of_right_ascension);
    EXPECT_NEAR(*v.rate_of_right_ascension, -0.7817468486E-008, 1e-18);
    EXPECT_NEAR(v.sqrt_a, 5153.602539, 1e-6);
    EXPECT_NEAR(v.right_ascension_at_toa, -0.6558977526, 1e-10);
    EXPECT_NEAR(v.argument_of_perigee, 0.458945255, 1e-9);
    EXPECT_NEAR(v.mean_anomaly, 0.1430319489E+001, 1e-9);
}

TEST(SemValues, RefusedAsAYumaRecordWithTheSameValues) {
    struct Case { void (*change)(sem::Header&, sem::Record&); std::size_t keyword; };
    const Case cases[] = {
        {[](sem::Header&, sem::Record& r) { r.prn = 0; }, id_keyword},
        {[](sem::Header&, sem::Record& r) { r.prn = 32768; }, id_keyword},
        {[](sem::Header&, sem::Record& r) { r.eccentricity = 1.0; }, 1},
        {[](sem::Header& h, sem::Record&) { h.time_of_applicability = 604800; }, 2},
        {[](sem::Header&, sem::Record& r) { r.inclination_offset = 0.71; }, 3},   // beyond 1 semicircle
        {[](sem::Header&, sem::Record& r) { r.inclination_offset = -0.31; }, 3},  // below 0
        {[](sem::Header&, sem::Record& r) { r.sqrt_a = 2000; }, sqrt_a_keyword},
        {[](sem::Header&, sem::Record& r) { r.right_ascension = 2.5; }, 5},
        {[](sem::Header&, sem::Record& r) { r.mean_anomaly = -2.5; }, 7},
        {[](sem::Header& h, sem::Record&) { h.week = -1; }, week_keyword},
        {[](sem::Header& h, sem::Record&) { h.week = 1LL << 40; }, week_keyword},
    };
    for (const Case& c : cases) {
        sem::Header header = week_862();
        sem::Record record = prn_01();
        c.change(header, record);
        RecordValues v;
        EXPECT_EQ(sem_record_values(header, record, v), c.keyword) << "keyword " << c.keyword;
    }
    // Semicircles at their limits still convert.
    sem::Record edge = prn_01();
    edge.inclination_offset = 0.69;
    edge.right_ascension = -1;
    edge.argument_of_perigee = 1;
    RecordValues v;
    EXPECT_EQ(sem_record_values(week_862(), edge, v), std::nullopt);
}

} // namespace
