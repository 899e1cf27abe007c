#include "omm/omm_file.h"
#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class OmmFileTest : public test_support::ScratchDirectoryTest {};

tle::ElementSet set_named(const char* name) {
    tle::ElementSet set;
    set.name = name;
    set.epoch_year = 2020;
    set.epoch_day = 1;
    return set;
}

// The sets added go into the file in the form of its name, and only at the
// commit; the old file stays until then.
TEST_F(OmmFileTest, SetsGoInTheFormOfTheNameAtTheCommit) {
    const omm::Origin origin{"kelbrin (test) 0", "2026-01-01T00:00:00", ""};
    for (const char* name : {"sets.xml", "sets.json", "sets.kvn"}) {
        SCOPED_TRACE(name);
        put(name, "old");
        omm::OmmFile file;
        ASSERT_TRUE(file.open(name));
        file.add(set_named("GPS PRN=01"));
        file.add(set_named("GPS PRN=02"));
        EXPECT_EQ(read(name), "old");
        ASSERT_TRUE(file.commit(origin));
        std::vector<tle::ElementSet> sets{set_named("GPS PRN=01"), set_named("GPS PRN=02")};
        EXPECT_EQ(read(name), omm::file_text(omm::form_of_file_name(name), sets, origin));
    }
}

TEST_F(OmmFileTest, DiscardedOrUnopenedFilesTouchNothing) {
    put("sets.csv", "old");
    omm::OmmFile discarded;
    ASSERT_TRUE(discarded.open("sets.csv"));
    discarded.add(set_named("GPS PRN=01"));
    discarded.discard();
    EXPECT_EQ(read("sets.csv"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);

    omm::OmmFile in_no_folder;
    EXPECT_FALSE(in_no_folder.open("missing/sets.xml"));
    EXPECT_EQ(in_no_folder.error_number(), ENOENT);
    EXPECT_FALSE(in_no_folder.is_open());
}

} // namespace
