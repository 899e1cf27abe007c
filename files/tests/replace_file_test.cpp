#include "files/placeholder.h"
#include "files/replace_file.h"
#include "files/standard_descriptors.h"
#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public test_support::ScratchDirectoryTest {
protected:
    // Names in a directory, dot files included.
    static std::set<std::string> names_in(const fs::path& directory) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
        return names;
    }
    static mode_t mode_of(const std::string& name) {
        struct stat info {};
        EXPECT_EQ(::lstat(name.c_str(), &info), 0);
        return info.st_mode;
    }
    static ino_t inode_of(const std::string& name) {
        struct stat info {};
        EXPECT_EQ(::stat(name.c_str(), &info), 0);
        return info.st_ino;
    }
};

TEST_F(ReplaceFileTest, NewFileReplacesTheOldOnlyAtCommitAndKeepsItsPermissionBits) {
    put("GPS.TLE", "old\r\n");
    ::chmod("GPS.TLE", 0640);
    ino_t old_inode = inode_of("GPS.TLE");

    files::ReplaceFile file;
    ASSERT_TRUE(file.open("GPS.TLE"));
    EXPECT_FALSE(file.held());
    EXPECT_EQ(file.temporary_path().rfind("./.GPS.TLE.", 0), 0u) << file.temporary_path();
    file.write("new ");
    file.write(std::string(200000, 'x'));  // more than one buffer's worth
    EXPECT_EQ(read("GPS.TLE"), "old\r\n");
    EXPECT_EQ(names_in("."), (std::set<std::string>{"GPS.TLE", file.temporary_path().substr(2)}));

    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read("GPS.TLE"), "new " + std::string(200000, 'x'));
    EXPECT_NE(inode_of("GPS.TLE"), old_inode);
    EXPECT_EQ(mode_of("GPS.TLE") & 07777, 0640u);
    EXPECT_EQ(names_in("."), std::set<std::string>{"GPS.TLE"});
}

TEST_F(ReplaceFileTest, DiscardAndDestructionLeaveTheOldFileAndNoNewOne) {
    put("GPS.TLE", "old\r\n");
    {
        files::ReplaceFile file;
        ASSERT_TRUE(file.open("GPS.TLE"));
        file.write("half");
        file.discard();
        EXPECT_FALSE(file.is_open());
    }
    {
        files::ReplaceFile file;
        ASSERT_TRUE(file.open("GPS.TLE"));
        file.write("half");
    }
    EXPECT_EQ(read("GPS.TLE"), "old\r\n");
    EXPECT_EQ(names_in("."), std::set<std::string>{"GPS.TLE"});
}

TEST_F(ReplaceFileTest, SignalCleanupRemovesEveryPendingNewFile) {
    put("A.TXT", "a");
    files::ReplaceFile a, b;
    ASSERT_TRUE(a.open("A.TXT"));
    ASSERT_TRUE(b.open("B.TXT"));
    files::remove_temporary_files();
    EXPECT_EQ(names_in("."), std::set<std::string>{"A.TXT"});
    EXPECT_EQ(read("A.TXT"), "a");
}

TEST_F(ReplaceFileTest, NewTargetGetsTheUmaskMode) {
    mode_t previous = ::umask(027);
    files::ReplaceFile file;
    ASSERT_TRUE(file.open("YUMA62.TXT"));
    file.write("x");
    ASSERT_TRUE(file.commit());
    ::umask(previous);
    EXPECT_EQ(mode_of("YUMA62.TXT") & 07777, 0640u);
}

TEST_F(ReplaceFileTest, LinkStaysALinkAndTheFileItPointsToIsReplacedBesideItself) {
    fs::create_directory("data");
    put("data/real.tle", "old");
    fs::create_symlink("data/real.tle", "GPS.TLE");
    files::ReplaceFile file;
    ASSERT_TRUE(file.open("GPS.TLE"));
    EXPECT_EQ(fs::path(file.temporary_path()).parent_path(), directory_ / "data");
    file.write("new");
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(fs::is_symlink("GPS.TLE"));
    EXPECT_EQ(fs::read_symlink("GPS.TLE"), "data/real.tle");
    EXPECT_EQ(read("data/real.tle"), "new");
    EXPECT_EQ(names_in("data"), std::set<std::string>{"real.tle"});
}

// Targets that cannot be renamed over: nothing reaches them before commit,
// nothing at all when discarded, and commit writes them with one open.
TEST_F(ReplaceFileTest, HeldTargetIsTouchedOnlyByCommit) {
    struct HeldCase {
        const char* name;
        std::string target;                     // what the run is told to write
        std::string watched;                    // the file that must keep its bytes
        std::string after_commit;               // its bytes after commit
    };
    put("GPS.TLE", "old old old");
    fs::create_hard_link("GPS.TLE", "copy.tle");
    put("log.txt", "log line\n");
    int log = ::open("log.txt", O_WRONLY | O_APPEND);  // as a shell's ">> log.txt"
    ASSERT_GE(log, 0);
    std::string log_fd = "/dev/fd/" + std::to_string(log);
    fs::create_symlink(log_fd, "to_log");
    const HeldCase cases[] = {
        {"second hard link", "GPS.TLE", "copy.tle", "new"},
        {"/dev/fd/N of an appended log", log_fd, "log.txt", "log line\nnew"},
        {"link into /dev/fd", "to_log", "log.txt", "log line\nnewnew"},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ino_t inode = inode_of(c.watched);
        std::string before = read(c.watched);
        std::set<std::string> names = names_in(".");
        for (bool keep : {false, true}) {
            files::ReplaceFile file;
            ASSERT_TRUE(file.open(c.target));
            EXPECT_TRUE(file.held());
            file.write("new");
            EXPECT_EQ(read(c.watched), before);
            EXPECT_EQ(names_in("."), names);
            if (keep) {
                ASSERT_TRUE(file.commit()) << std::strerror(file.error_number());
            }
        }
        EXPECT_EQ(read(c.watched), c.after_commit);
        EXPECT_EQ(inode_of(c.watched), inode);
        EXPECT_EQ(names_in("."), names);
        EXPECT_TRUE(fs::is_symlink("to_log"));
    }
    EXPECT_EQ(inode_of("GPS.TLE"), inode_of("copy.tle"));
    ::close(log);
}

// Room is made sure of before the first byte is overwritten.
TEST_F(ReplaceFileTest, HeldRegularFileKeepsItsBytesWhenTheTextCannotFit) {
    put("GPS.TLE", "old old old");
    fs::create_hard_link("GPS.TLE", "copy.tle");
    files::ReplaceFile file;
    ASSERT_TRUE(file.open("GPS.TLE"));
    file.write(std::string(4096, 'x'));

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool committed = file.commit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(committed);
    EXPECT_EQ(file.error_number(), EFBIG);
    EXPECT_EQ(read("copy.tle"), "old old old");
}

TEST_F(ReplaceFileTest, WriteErrorIsReportedAndKeepsTheOldFile) {
    // A device that is always full, reached in place through a link.
    fs::create_symlink("/dev/full", "GPS.TLE");
    files::ReplaceFile full;
    ASSERT_TRUE(full.open("GPS.TLE"));
    EXPECT_TRUE(full.held());
    full.write("text");
    EXPECT_FALSE(full.commit());
    EXPECT_EQ(full.error_number(), ENOSPC);

    // A rename that cannot happen: a directory stands in the way after open.
    put("YUMA1.TXT", "old");
    files::ReplaceFile blocked;
    ASSERT_TRUE(blocked.open("YUMA1.TXT"));
    blocked.write("new");
    fs::remove("YUMA1.TXT");
    fs::create_directory("YUMA1.TXT");
    put("YUMA1.TXT/inside", "");
    EXPECT_FALSE(blocked.commit());
    EXPECT_NE(blocked.error_number(), 0);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"GPS.TLE", "YUMA1.TXT"}));
}

TEST_F(ReplaceFileTest, TargetThatCannotBeOpenedFailsWithTheReason) {
    fs::create_directory("YUMA5.TXT");
    files::ReplaceFile file;
    EXPECT_FALSE(file.open("YUMA5.TXT"));
    EXPECT_EQ(file.error_number(), EISDIR);
    EXPECT_FALSE(file.commit());
}

// The start-up file goes again only while it is still the empty file made.
TEST_F(ReplaceFileTest, PlaceholderIsRemovedOnlyWhileEmptyAndNotKept) {
    struct PlaceholderCase {
        const char* name;
        void (*after_making)();
        bool removed;
    };
    const PlaceholderCase cases[] = {
        {"left empty", [] {}, true},
        {"kept by the run", [] { files::keep_placeholder(); }, false},
        {"filled meanwhile", [] { put("GPS.TLE", "sets"); }, false},
        {"replaced by another file", [] { put("other", ""); fs::rename("other", "GPS.TLE"); }, false},
    };
    for (const PlaceholderCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("GPS.TLE");
        ASSERT_EQ(files::make_placeholder("GPS.TLE"), 0);
        EXPECT_EQ(read("GPS.TLE"), "");
        c.after_making();
        files::remove_placeholder();
        EXPECT_EQ(fs::exists("GPS.TLE"), !c.removed);
    }
    EXPECT_EQ(files::make_placeholder("GPS.TLE"), EEXIST);
}

// The output's check before anything is read: a missing one is made as the
// placeholder, an existing one keeps its bytes, a FIFO is not opened (its
// reader would take that for the end), a folder or a missing folder is refused.
TEST_F(ReplaceFileTest, OutputIsCheckedWithoutTouchingWhatExists) {
    EXPECT_EQ(files::check_output("GPS.TLE"), 0);
    EXPECT_EQ(read("GPS.TLE"), "");
    files::remove_placeholder();
    EXPECT_FALSE(fs::exists("GPS.TLE"));

    put("old.tle", "old sets");
    EXPECT_EQ(files::check_output("old.tle"), 0);
    EXPECT_EQ(read("old.tle"), "old sets");

    ASSERT_EQ(::mkfifo("pipe.tle", 0600), 0);
    EXPECT_EQ(files::check_output("pipe.tle"), 0);  // an open would block here without a reader

    fs::create_directory("folder.tle");
    EXPECT_EQ(files::check_output("folder.tle"), EISDIR);
    EXPECT_EQ(files::check_output("missing/GPS.TLE"), ENOENT);
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
    int saved = ::dup(1);
    ::close(1);
    files::open_closed_standard_descriptors();
    struct stat on_one {}, null {};
    ASSERT_EQ(::fstat(1, &on_one), 0);
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_EQ(on_one.st_rdev, null.st_rdev);
    ::dup2(saved, 1);
    ::close(saved);
}

} // namespace
