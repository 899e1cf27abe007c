#include "report/ut1_use.h"

#include <gtest/gtest.h>

namespace {

using report::Ut1Use;
using time_scale::Ut1Origin;
using time_scale::Ut1Utc;

TEST(Ut1Use, ReportsTheNewestFittedSetsValueWhateverTheOrderWritten) {
    Ut1Use use;
    EXPECT_FALSE(use.newest());
    use.note(Ut1Utc{0.1, Ut1Origin::input, "the source"}, 2000.0);
    use.note(Ut1Utc{0.2, Ut1Origin::none, ""}, 1000.0);  // older: kept out
    ASSERT_TRUE(use.newest());
    EXPECT_EQ(use.newest()->seconds, 0.1);
    EXPECT_EQ(use.newest()->from, "the source");
    use.note(Ut1Utc{0.3, Ut1Origin::none, ""}, 2000.0);  // same epoch: the later written
    EXPECT_EQ(use.newest()->seconds, 0.3);
    EXPECT_EQ(use.newest()->origin, Ut1Origin::none);
    use.note(Ut1Utc{-0.4, Ut1Origin::input, "x"}, 3000.0);
    EXPECT_EQ(use.newest()->seconds, -0.4);
}

} // namespace
