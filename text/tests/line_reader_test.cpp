#include "text/line_reader.h"

#include "tests/support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

class LineReaderTest : public test_support::ScratchDirectoryTest {
protected:
    // Each line as "<number>:<text>", a passed-over line as "<number>:LONG".
    static std::vector<std::string> lines_of(const std::string& bytes) {
        put("lines.txt", bytes);
        text::LineReader reader;
        EXPECT_TRUE(reader.open("LINES.TXT"));
        std::vector<std::string> out;
        for (;;) {
            text::LineReader::Next next = reader.next();
            if (next == text::LineReader::Next::end) break;
            std::string text = next == text::LineReader::Next::long_line ? "LONG" : std::string(reader.line());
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
    const std::string limit(text::line_limit, 'x');
    // Carriage returns do not count; a line of 1 MiB and one that ends the
    // file without a line feed are passed over whole; line numbers count
    // line feeds.
    std::string bytes = limit + "\r\n" + std::string(text::line_limit / 2, '\r') + limit + "\n" + limit + "y\n" +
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
    text::LineReader reader;
    EXPECT_FALSE(reader.open("missing.txt"));
    EXPECT_FALSE(reader.open("."));
    EXPECT_EQ(reader.next(), text::LineReader::Next::end);
}

TEST_F(LineReaderTest, ReadErrorEndsTheLinesAndIsKept) {
    put("lines.txt", "one\n");
    text::LineReader reader;
    ASSERT_TRUE(reader.open("lines.txt"));
    EXPECT_EQ(reader.next(), text::LineReader::Next::line);
    EXPECT_EQ(reader.next(), text::LineReader::Next::end);
    EXPECT_EQ(reader.error_number(), 0);
    // Address 0 of the process is never mapped: reading it fails with EIO.
    ASSERT_TRUE(reader.open("/proc/self/mem"));
    EXPECT_EQ(reader.next(), text::LineReader::Next::end);
    EXPECT_EQ(reader.error_number(), EIO);
    EXPECT_EQ(reader.next(), text::LineReader::Next::end);
    EXPECT_EQ(reader.error_number(), EIO);
}

} // namespace

namespace {

class LineReaderHeadTest : public test_support::ScratchDirectoryTest {};

TEST_F(LineReaderHeadTest, TheHeadIsReadWithoutTakingALine) {
    put("head.txt", "31 CURRENT\r\n862 319488\r\n\x1A" "after");
    text::LineReader reader;
    ASSERT_TRUE(reader.open("head.txt"));
    EXPECT_EQ(reader.head(5), "31 CU");
    EXPECT_EQ(reader.head(1024), "31 CURRENT\r\n862 319488\r\n");  // up to the Ctrl-Z
    ASSERT_EQ(reader.next(), text::LineReader::Next::line);
    EXPECT_EQ(reader.line(), "31 CURRENT");
    EXPECT_EQ(reader.line_number(), 1);
}

} // namespace

namespace {

class LineReaderRawTest : public test_support::ScratchDirectoryTest {
protected:
    // Every raw byte the reader hands out after `head_bytes` of head.
    static std::string raw_after_head(text::LineReader& reader, std::size_t head_bytes) {
        reader.head(head_bytes);
        std::string raw;
        for (std::string_view bytes = reader.next_raw(); !bytes.empty(); bytes = reader.next_raw()) raw += bytes;
        return raw;
    }
};

// Binary bytes come as they are, the head's included: carriage returns,
// Ctrl-Z and what follows it, NUL bytes, across many reads.
TEST_F(LineReaderRawTest, TheBytesComeAsTheyAreAfterTheHead) {
    std::string bytes("\xB5\x62\r\n\x1A\0tail\r\n", 12);
    for (int i = 0; bytes.size() < 600 * 1024; ++i) bytes += static_cast<char>(i * 7 % 256);
    put("log.ubx", bytes);
    for (std::size_t head_bytes : {std::size_t{0}, std::size_t{3}, std::size_t{4096}}) {
        text::LineReader reader;
        ASSERT_TRUE(reader.open("log.ubx"));
        EXPECT_EQ(raw_after_head(reader, head_bytes), bytes) << head_bytes;
        EXPECT_EQ(reader.error_number(), 0);
        EXPECT_TRUE(reader.next_raw().empty());
        EXPECT_EQ(reader.next(), text::LineReader::Next::end);
    }
}

// The raw head reads on past a Ctrl-Z, which still ends the lines; the
// bytes behind it come raw.
TEST_F(LineReaderRawTest, TheRawHeadReadsPastACtrlZ) {
    const std::string bytes("# log\r\n\xB5\x62\x1A\x0A\x00more\n", 18);
    put("log.ubx", bytes);
    text::LineReader reader;
    ASSERT_TRUE(reader.open("log.ubx"));
    EXPECT_EQ(reader.head_lines(2, 4096), "# log\r\n\xB5\x62");
    EXPECT_EQ(reader.raw_head(4096), bytes);
    EXPECT_EQ(reader.raw_head(3), "# l");
    ASSERT_EQ(reader.next(), text::LineReader::Next::line);
    EXPECT_EQ(reader.line(), "# log");
    ASSERT_EQ(reader.next(), text::LineReader::Next::line);
    EXPECT_EQ(reader.line(), "\xB5\x62");
    EXPECT_EQ(reader.next(), text::LineReader::Next::end);

    ASSERT_TRUE(reader.open("log.ubx"));
    reader.raw_head(4);
    EXPECT_EQ(raw_after_head(reader, 0), bytes);
}

// The decoder's text is what comes raw, and its failure is the reader's.
TEST_F(LineReaderRawTest, TheDecodersTextAndFailure) {
    struct Doubling : text::ByteDecoder {
        std::string pending;
        bool fail_at_end = false;
        void take_raw(std::string_view raw) override { pending += raw; }
        long decode(int fd, char* to, std::size_t room) override {
            char chunk[3];
            long n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) pending.append(chunk, static_cast<std::size_t>(n));
            if (pending.empty()) return fail_at_end ? -1 : 0;
            std::size_t out = 0;
            for (; out + 1 < room && !pending.empty(); out += 2) {
                to[out] = to[out + 1] = pending[0];
                pending.erase(0, 1);
            }
            return static_cast<long>(out);
        }
        std::string reason() const override { return "decoder says no"; }
    };
    put("doubled.bin", "ab\r\x1A" "c");
    for (bool fail : {false, true}) {
        text::LineReader reader;
        ASSERT_TRUE(reader.open("doubled.bin"));
        reader.head(1);
        auto decoder = std::make_unique<Doubling>();
        decoder->fail_at_end = fail;
        reader.decode_rest(std::move(decoder));
        EXPECT_EQ(raw_after_head(reader, 2), "aabb\r\r\x1A\x1A" "cc");
        EXPECT_EQ(reader.error_number() != 0, fail);
        if (fail) {
            EXPECT_EQ(reader.error_text(), "decoder says no");
        }
    }
}

TEST_F(LineReaderRawTest, AFailedReadEndsTheBytes) {
    text::LineReader reader;
    ASSERT_TRUE(reader.open("/proc/self/mem"));
    EXPECT_TRUE(reader.next_raw().empty());
    EXPECT_EQ(reader.error_number(), EIO);
    EXPECT_TRUE(reader.next_raw().empty());
}

} // namespace
