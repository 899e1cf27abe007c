// The u-blox binary framing (UBX): two sync bytes 0xB5 0x62, a class and an
// id byte, a little-endian 16-bit payload length, the payload, and two
// checksum bytes, an 8-bit Fletcher sum over class, id, length and payload
// (u-blox receiver interface descriptions, "UBX frame structure").
//
// FrameDecoder finds the frames in a stream of bytes that may hold anything
// else between them (NMEA sentences, a log's comment lines, noise). It never
// reads past a frame's stated length: a frame is taken only once all its
// bytes are there and its checksum holds; a sync pair whose frame fails is
// passed over by one byte, so a damaged or bogus header never swallows the
// frames behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ubx {

inline constexpr std::uint8_t sync_1 = 0xB5;
inline constexpr std::uint8_t sync_2 = 0x62;
inline constexpr std::size_t header_bytes = 6;    // sync, class, id, length
inline constexpr std::size_t checksum_bytes = 2;
// No message the suite takes is longer; a stated length above this is
// taken for a damaged header rather than waited for.
inline constexpr std::size_t longest_payload = 8192;

// The system letter of a message's gnssId (u-blox M8 receiver interface
// description, "GNSS identifiers"): G GPS, S SBAS, E Galileo, C BeiDou,
// J QZSS, R GLONASS; '?' for an identifier of no system the suite knows.
constexpr char system_of_gnss_id(int gnss_id) {
    switch (gnss_id) {
    case 0: return 'G';
    case 1: return 'S';
    case 2: return 'E';
    case 3: return 'C';
    case 5: return 'J';
    case 6: return 'R';
    }
    return '?';
}

struct Checksum {
    std::uint8_t a = 0, b = 0;
    bool operator==(const Checksum&) const = default;
};

// The checksum over class, id, length and payload.
Checksum checksum(std::span<const std::uint8_t> class_to_payload_end);

// One whole frame for a message.
std::vector<std::uint8_t> encode(std::uint8_t message_class, std::uint8_t message_id,
                                 std::span<const std::uint8_t> payload);

struct Frame {
    enum class Kind {
        message,       // a whole frame with a right checksum
        bad_checksum,  // all its bytes there, the checksum wrong
        bad_length,    // a stated length above longest_payload
        cut,           // the stream ended inside the frame (only from finish)
    };
    Kind kind = Kind::message;
    std::uint8_t message_class = 0;
    std::uint8_t message_id = 0;
    std::size_t stated_length = 0;
    std::vector<std::uint8_t> payload;  // a message's payload; empty otherwise
    std::uint64_t offset = 0;           // of its first sync byte in the stream
};

class FrameDecoder {
public:
    // Appends bytes that arrived.
    void feed(std::span<const std::uint8_t> bytes);
    // The next frame or fault found in what has arrived; nothing while the
    // bytes of a frame begun are still to come.
    std::optional<Frame> next();
    // The stream has ended: what next() still gives includes, once, a frame
    // that the end cut short.
    void finish() { finished_ = true; }
    // Bytes passed over that were no part of a message.
    std::uint64_t skipped_bytes() const { return skipped_; }

    // The checksum of the bytes [from, to) of those fed and not yet dropped
    // (from the first fed, until next() has passed over 4 kB), from running
    // sums in constant time: a stray header that states a long payload
    // costs no more than any other byte passed over.
    Checksum checksum_of(std::size_t from, std::size_t to) const;

private:

    std::vector<std::uint8_t> buffer_;
    // Running sums of the checksum (mod 256) up to each byte of buffer_:
    // sum_a_[k] of buffer_[0, k), sum_b_[k] of sum_a_[1..k]; one more
    // entry than buffer_, from any start.
    std::vector<std::uint8_t> sum_a_{0}, sum_b_{0};
    std::size_t start_ = 0;            // of the unexamined bytes in buffer_
    std::uint64_t buffer_offset_ = 0;  // stream offset of buffer_[0]
    std::uint64_t skipped_ = 0;
    bool finished_ = false;
};

// Every frame and fault of a whole byte stream, in order.
std::vector<Frame> decode_all(std::span<const std::uint8_t> bytes);

} // namespace ubx
