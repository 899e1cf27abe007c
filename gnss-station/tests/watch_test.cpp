// The watched folder's looks: a file is handed on once its size and time
// stood still from one look to the next, once; a hidden file never; a file
// replaced by another of the same name again.
#include "gnss-station/watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace gnss_station {
namespace {

namespace fs = std::filesystem;

class Watch : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("watch_test_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    fs::path folder;
};

TEST_F(Watch, AFileIsHandedOnOnceWhenItStoodStill) {
    WatchedFolder watch(folder.string(), [](const std::string&) {});
    write("brdc.rnx", "part");
    write(".brdc.tmp", "being written");
    EXPECT_TRUE(watch.look().empty());  // first seen
    write("brdc.rnx", "part and more");  // still growing
    EXPECT_TRUE(watch.look().empty());
    auto complete = watch.look();
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(fs::path(complete[0]).filename(), "brdc.rnx");
    EXPECT_TRUE(watch.look().empty());  // once

    // Replaced whole by a new file of the same name: handed on again.
    write(".next", "another day's file");
    fs::rename(folder / ".next", folder / "brdc.rnx");
    EXPECT_TRUE(watch.look().empty());
    EXPECT_EQ(watch.look().size(), 1u);
}

TEST_F(Watch, AFolderThatIsGoneIsAStateNotAnEnd) {
    WatchedFolder watch((folder / "missing").string(), [](const std::string&) {});
    EXPECT_TRUE(watch.look().empty());
    EXPECT_NE(watch.state().state.find("cannot read the folder"), std::string::npos);
    fs::create_directories(folder / "missing");
    watch.look();
    EXPECT_EQ(watch.state().state, "watching");
}

} // namespace
} // namespace gnss_station
