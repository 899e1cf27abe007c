#include "convert/set_outputs.h"
#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using convert::SetOutputs;

class SetOutputsTest : public test_support::ScratchDirectoryTest {};

// GPS.TLE is replaced only when the source was read to its end and a set
// was written; otherwise the old file stays, and the run says so.
TEST_F(SetOutputsTest, TheOldFileIsReplacedOnlyByAWholeRunWithASet) {
    struct Case {
        bool read_to_end;
        bool a_set;
        bool replaced;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        put("GPS.TLE", "old\r\n");
        SetOutputs outputs;
        ASSERT_TRUE(outputs.create("GPS.TLE"));
        if (c.a_set) outputs.write_almanac("PRN 07\n1 ...\n2 ...\n", false);
        int calls = 0;
        SetOutputs::Replacement end = outputs.finish(c.read_to_end, "GPS.TLE", {}, [&calls] { ++calls; });
        EXPECT_FALSE(end.failure);
        EXPECT_EQ(end.kept, !c.replaced);
        EXPECT_EQ(calls, c.replaced ? 1 : 0);
        EXPECT_EQ(read("GPS.TLE"), c.replaced ? "PRN 07\r\n1 ...\r\n2 ...\r\n" : "old\r\n");
        EXPECT_FALSE(outputs.is_open());
    }
}

TEST_F(SetOutputsTest, CountsTheSetsWrittenAndThoseTheTableNamed) {
    SetOutputs outputs;
    ASSERT_TRUE(outputs.create("GPS.TLE"));
    outputs.write_almanac("a\n", true);
    outputs.write_almanac("b\n", false);
    EXPECT_EQ(outputs.sets_written(), 2);
    EXPECT_EQ(outputs.sets_identified(), 1);
    outputs.discard();
}

TEST(RunOrigin, NamesTheFitSpanOnlyBeyondADay) {
    omm::Origin one = convert::run_origin("kelbrin 1.0", 1709424000, 1);
    EXPECT_EQ(one.originator, "kelbrin 1.0");
    EXPECT_EQ(one.creation_date, "2024-03-03T00:00:00");
    EXPECT_EQ(one.comment, "");
    EXPECT_EQ(convert::run_origin("kelbrin 1.0", 1709424000, 7).comment,
              "fitted sets made for 7 days: each follows the orbit over the 7 days from its epoch");
}

} // namespace
