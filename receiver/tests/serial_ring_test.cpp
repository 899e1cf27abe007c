// The receive ring: 4096 bytes, positions that wrap just before their next
// use, overwrite without notice, and reset only by serial_flush.
#include "receiver/serial_port.h"

#include <gtest/gtest.h>

namespace receiver {
namespace {

std::uint8_t pattern(std::size_t i) { return static_cast<std::uint8_t>(i * 7 + i / 256); }

TEST(ReceiveRing, HoldsAFullRingAndWrapsOnlyWhenUsedAgain) {
    ReceiveRing ring;
    for (std::size_t i = 0; i < ReceiveRing::size; ++i) ring_store(ring, pattern(i));
    // The write position stands one past the end until the next byte comes.
    EXPECT_EQ(ring.write_position, ReceiveRing::size);
    EXPECT_EQ(ring.read_position, 0u);
    for (std::size_t i = 0; i < ReceiveRing::size; ++i) {
        ASSERT_TRUE(ring_available(ring)) << i;
        ASSERT_EQ(ring_take(ring), pattern(i)) << i;
    }
    EXPECT_FALSE(ring_available(ring));
    EXPECT_EQ(ring.read_position, ReceiveRing::size);

    // Both positions move to the start just before their next use.
    ring_store(ring, 0xA5);
    EXPECT_EQ(ring.write_position, 1u);
    ASSERT_TRUE(ring_available(ring));
    EXPECT_EQ(ring_take(ring), 0xA5);
    EXPECT_EQ(ring.read_position, 1u);
    EXPECT_FALSE(ring_available(ring));
}

TEST(ReceiveRing, TheByteAfterAFullRingOverwritesWithoutNotice) {
    ReceiveRing ring;
    for (std::size_t i = 0; i < ReceiveRing::size; ++i) ring_store(ring, pattern(i));
    ring_store(ring, 0x5A);  // the 4097th
    EXPECT_EQ(ring.storage[0], 0x5A);
    EXPECT_EQ(ring.write_position, 1u);
    // What the reader sees now: the new byte only; the 4096 are lost.
    ASSERT_TRUE(ring_available(ring));
    EXPECT_EQ(ring_take(ring), 0x5A);
    EXPECT_FALSE(ring_available(ring));
}

TEST(ReceiveRing, WithNoPortOpenTheRingAloneAnswersAndOnlyFlushEmptiesIt) {
    serial_flush();
    EXPECT_FALSE(serial_available());
    for (std::uint8_t b : {'@', '@', 'C'}) ring_store(receive_ring, b);
    serial_close();  // closing a port that was never opened leaves the ring alone
    ASSERT_TRUE(serial_available());
    EXPECT_EQ(serial_read_byte(), '@');
    serial_flush();
    EXPECT_FALSE(serial_available());
    EXPECT_EQ(receive_ring.write_position, 0u);
    EXPECT_EQ(receive_ring.read_position, 0u);
}

} // namespace
} // namespace receiver
