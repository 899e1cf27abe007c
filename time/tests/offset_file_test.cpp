#include "time/offset_file.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace time_scale;

class OffsetFileTest : public test_support::ScratchDirectoryTest {
protected:
    static OffsetSetting offset_from(const std::string& bytes) {
        put("GPS-UTC.OFF", bytes);
        OffsetSetting setting;
        read_offset_file(setting);
        return setting;
    }
};

TEST_F(OffsetFileTest, FirstLineGivesTheOffset) {
    struct Case { const char* bytes; bool from_model; int seconds; };
    const Case cases[] = {
        {"13\r\n", false, 13},
        {"-99\n", false, -99},
        {"99", false, 99},
        {"100\n", true, 0},
        {"-100\n", true, 0},
        {"65549\n", true, 0},
        {"\n18\n", false, 0},   // only the first line counts; empty gives 0
        {"abc\n", false, 0},
        {"", true, 0},          // no line at all: the model stays
        {"\x1A" "18\n", true, 0},
    };
    for (const Case& c : cases) {
        OffsetSetting s = offset_from(c.bytes);
        EXPECT_EQ(s.from_model, c.from_model) << c.bytes;
        EXPECT_EQ(s.seconds, c.seconds) << c.bytes;
    }
    // A first line too long to be read leaves the model, even with a good
    // value behind it.
    EXPECT_TRUE(offset_from(std::string(5000, ' ') + "18\n13\n").from_model);
    EXPECT_EQ(offset_from(std::string(4000, ' ') + "18\n").seconds, 18);
    std::filesystem::remove("GPS-UTC.OFF");
    OffsetSetting none;
    read_offset_file(none);
    EXPECT_TRUE(none.from_model);
}

} // namespace
