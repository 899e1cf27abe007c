#include "yuma/line_reader.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

class LineReaderTest : public test_support::ScratchDirectoryTest {
protected:
    // Each line as "<number>:<text>", a passed-over line as "<number>:LONG".
    static std::vector<std::string> lines_of(const std::string& bytes) {
        put("lines.txt", bytes);
        yuma::LineReader reader;
        EXPECT_TRUE(reader.open("LINES.TXT"));
        std::vector<std::string> out;
        for (;;) {
            yuma::LineReader::Next next = reader.next();
            if (next == yuma::LineReader::Next::end) break;
            std::string text = next == yuma::LineReader::Next::long_line ? "LONG" : std::string(reader.line());
            out.push_back(std::to_string(reader.line_number()) + ":" + text);
        }
        return out;
    }
};

TEST_F(LineReaderTest, CarriageReturnsDroppedAndCtrlZEndsTheFile) {
    EXPECT_EQ(lines_of("one\r\ntw\ro\n\nthree\x1A" "after\n"),
              (std::vector<std::string>{"1:one", "2:two", "3:", "4:three"}));
    EXPECT_EQ(lines_of(std::string("a\0b\n", 4)), (std::vector<std::string>{std::string("1:a\0b", 5)}));
    EXPECT_EQ(lines_of(""), (std::vector<std::string>{}));
}

TEST_F(LineReaderTest, LinesUpToTheLimitComeWholeLongerOnesArePassedOver) {
    const std::string limit(yuma::line_limit, 'x');
    // Carriage returns do not count; a line of 1 MiB and one that ends the
    // file without a line feed are passed over whole; line numbers count
    // line feeds.
    std::string bytes = limit + "\r\n" + std::string(yuma::line_limit / 2, '\r') + limit + "\n" + limit + "y\n" +
                        std::string(1 << 20, 'z') + "\nlast\n" + limit + "yy";
    EXPECT_EQ(lines_of(bytes), (std::vector<std::string>{"1:" + limit, "2:" + limit, "3:LONG", "4:LONG",
                                                         "5:last", "6:LONG"}));
    // Many lines across the reader's blocks, one of them at the limit.
    std::string many;
    std::vector<std::string> expected;
    for (int i = 1; i <= 30000; ++i) {
        std::string line = i == 12345 ? limit : "line " + std::to_string(i);
        many += line + "\r\n";
        expected.push_back(std::to_string(i) + ":" + line);
    }
    EXPECT_EQ(lines_of(many), expected);
}

TEST_F(LineReaderTest, OnlyFilesOpen) {
    yuma::LineReader reader;
    EXPECT_FALSE(reader.open("missing.txt"));
    EXPECT_FALSE(reader.open("."));
    EXPECT_EQ(reader.next(), yuma::LineReader::Next::end);
}

TEST_F(LineReaderTest, ReadErrorEndsTheLinesAndIsKept) {
    put("lines.txt", "one\n");
    yuma::LineReader reader;
    ASSERT_TRUE(reader.open("lines.txt"));
    EXPECT_EQ(reader.next(), yuma::LineReader::Next::line);
    EXPECT_EQ(reader.next(), yuma::LineReader::Next::end);
    EXPECT_EQ(reader.error_number(), 0);
    // Address 0 of the process is never mapped: reading it fails with EIO.
    ASSERT_TRUE(reader.open("/proc/self/mem"));
    EXPECT_EQ(reader.next(), yuma::LineReader::Next::end);
    EXPECT_EQ(reader.error_number(), EIO);
    EXPECT_EQ(reader.next(), yuma::LineReader::Next::end);
    EXPECT_EQ(reader.error_number(), EIO);
}

} // namespace

namespace {

class LineReaderHeadTest : public test_support::ScratchDirectoryTest {};

TEST_F(LineReaderHeadTest, TheHeadIsReadWithoutTakingALine) {
    put("head.txt", "31 CURRENT\r\n862 319488\r\n\x1A" "after");
    yuma::LineReader reader;
    ASSERT_TRUE(reader.open("head.txt"));
    EXPECT_EQ(reader.head(5), "31 CU");
    EXPECT_EQ(reader.head(1024), "31 CURRENT\r\n862 319488\r\n");  // up to the Ctrl-Z
    ASSERT_EQ(reader.next(), yuma::LineReader::Next::line);
    EXPECT_EQ(reader.line(), "31 CURRENT");
    EXPECT_EQ(reader.line_number(), 1);
}

} // namespace
