#include "ubx/frame.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// UBX-ACK-ACK for CFG-MSG as a receiver sends it, checksum included.
const Bytes ack_cfg_msg{0xB5, 0x62, 0x05, 0x01, 0x02, 0x00, 0x06, 0x01, 0x0F, 0x38};

TEST(UbxFrame, EncodesAKnownFrame) {
    EXPECT_EQ(ubx::encode(0x05, 0x01, Bytes{0x06, 0x01}), ack_cfg_msg);
    // An empty poll: UBX-MON-VER.
    EXPECT_EQ(ubx::encode(0x0A, 0x04, {}), (Bytes{0xB5, 0x62, 0x0A, 0x04, 0x00, 0x00, 0x0E, 0x34}));
}

TEST(UbxFrame, FindsMessagesAmongOtherBytes) {
    Bytes second = ubx::encode(0x02, 0x13, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    Bytes stream = joined({text("# gpsd log\n$GPGGA,1*00\r\n"), ack_cfg_msg, text("\xB5 noise"), second, text("\r\n")});
    auto frames = ubx::decode_all(stream);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].kind, ubx::Frame::Kind::message);
    EXPECT_EQ(frames[0].offset, 24u);
    EXPECT_EQ(frames[0].payload, (Bytes{0x06, 0x01}));
    EXPECT_EQ(frames[1].message_class, 0x02);
    EXPECT_EQ(frames[1].message_id, 0x13);
    EXPECT_EQ(frames[1].payload.size(), 8u);
}

TEST(UbxFrame, FaultsAreReportedAndNeverSwallowWhatFollows) {
    Bytes bad = ack_cfg_msg;
    bad.back() ^= 0x01;
    Bytes huge{0xB5, 0x62, 0x02, 0x13, 0xFF, 0xFF, 0x00};
    Bytes cut(ack_cfg_msg.begin(), ack_cfg_msg.end() - 3);
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<ubx::Frame::Kind> kinds;
    } cases[] = {
        {"wrong checksum", joined({bad, ack_cfg_msg}), {ubx::Frame::Kind::bad_checksum, ubx::Frame::Kind::message}},
        {"length 65535", joined({huge, ack_cfg_msg}), {ubx::Frame::Kind::bad_length, ubx::Frame::Kind::message}},
        {"cut at the end", joined({ack_cfg_msg, cut}), {ubx::Frame::Kind::message, ubx::Frame::Kind::cut}},
        // A stated length that the stream does not hold: the frames inside it are still found.
        {"long stated length", joined({Bytes{0xB5, 0x62, 0x02, 0x13, 0x00, 0x01}, ack_cfg_msg}),
         {ubx::Frame::Kind::cut, ubx::Frame::Kind::message}},
        {"only NMEA", text("$GPRMC,1*00\r\n$GPGGA,2*00\r\n"), {}},
    };
    for (const Case& c : cases) {
        auto frames = ubx::decode_all(c.stream);
        std::vector<ubx::Frame::Kind> kinds;
        for (const auto& f : frames) kinds.push_back(f.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

TEST(UbxFrame, StreamingWaitsForTheWholeFrame) {
    ubx::FrameDecoder decoder;
    Bytes stream = joined({text("$GP"), ack_cfg_msg, ack_cfg_msg});
    int messages = 0;
    for (std::uint8_t byte : stream) {
        decoder.feed(std::span(&byte, 1));
        while (auto frame = decoder.next()) {
            EXPECT_EQ(frame->kind, ubx::Frame::Kind::message);
            ++messages;
        }
    }
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(decoder.skipped_bytes(), 3u);
    decoder.finish();
    EXPECT_FALSE(decoder.next());
}

// The running sums give the checksum of any span of what was fed, however
// the buffer was compacted meanwhile.
TEST(UbxFrame, ChecksumOfAnySpanFromTheRunningSums) {
    Bytes stream;
    std::uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) stream.push_back(static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16));
    ubx::FrameDecoder decoder;
    decoder.feed(stream);
    for (auto [from, to] : {std::pair{0, 0}, {0, 1}, {2, 8200}, {19000, 20000}, {7, 13}})
        EXPECT_EQ(decoder.checksum_of(from, to), ubx::checksum(std::span(stream).subspan(from, to - from)))
            << from << ".." << to;
}

// Headers that each state 8,000 bytes, one every 16 bytes, then a message:
// each is passed over by its sync byte, and the message is found.
TEST(UbxFrame, StrayLongHeadersHideNothing) {
    Bytes stray{0xB5, 0x62, 0x0A, 0x04, 0x40, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes stream;
    for (int i = 0; i < 2000; ++i) stream.insert(stream.end(), stray.begin(), stray.end());
    stream.insert(stream.end(), ack_cfg_msg.begin(), ack_cfg_msg.end());
    ubx::FrameDecoder decoder;
    int messages = 0, faults = 0;
    for (std::size_t at = 0; at < stream.size(); at += 1000) {
        decoder.feed(std::span(stream).subspan(at, std::min<std::size_t>(1000, stream.size() - at)));
        while (auto frame = decoder.next()) ++(frame->kind == ubx::Frame::Kind::message ? messages : faults);
    }
    decoder.finish();
    while (auto frame = decoder.next()) ++(frame->kind == ubx::Frame::Kind::message ? messages : faults);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(faults, 2000);
}

// A log of damaged frames: the first lines are kept, every one is counted.
TEST(UbxFrame, ProblemsBeyondThoseKeptAreCounted) {
    Bytes bad = ack_cfg_msg;
    bad.back() ^= 0x01;
    ubx::NavigationCollector collector;
    const std::size_t frames = ubx::NavigationCollector::kept_problems + 500;
    Bytes stream;
    for (std::size_t i = 0; i < frames; ++i) stream.insert(stream.end(), bad.begin(), bad.end());
    for (const ubx::Frame& frame : ubx::decode_all(stream)) collector.take(frame);
    EXPECT_EQ(collector.problems().size(), ubx::NavigationCollector::kept_problems);
    EXPECT_EQ(collector.problem_count(), frames);
    EXPECT_EQ(collector.problems().front(), "byte 0: a UBX message (ACK-ACK) with a wrong checksum: passed over");
}

} // namespace
