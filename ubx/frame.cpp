#include "ubx/frame.h"

namespace ubx {

Checksum checksum(std::span<const std::uint8_t> class_to_payload_end) {
    Checksum sum;
    for (std::uint8_t byte : class_to_payload_end) {
        sum.a = static_cast<std::uint8_t>(sum.a + byte);
        sum.b = static_cast<std::uint8_t>(sum.b + sum.a);
    }
    return sum;
}

std::vector<std::uint8_t> encode(std::uint8_t message_class, std::uint8_t message_id,
                                 std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> frame{sync_1, sync_2, message_class, message_id,
                                    static_cast<std::uint8_t>(payload.size() & 0xFF),
                                    static_cast<std::uint8_t>(payload.size() >> 8)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    Checksum sum = checksum(std::span(frame).subspan(2));
    frame.push_back(sum.a);
    frame.push_back(sum.b);
    return frame;
}

void FrameDecoder::feed(std::span<const std::uint8_t> bytes) {
    // What has been examined is dropped once it is the larger part.
    if (start_ > 4096 && start_ * 2 > buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        sum_a_.erase(sum_a_.begin(), sum_a_.begin() + static_cast<std::ptrdiff_t>(start_));
        sum_b_.erase(sum_b_.begin(), sum_b_.begin() + static_cast<std::ptrdiff_t>(start_));
        buffer_offset_ += start_;
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    sum_a_.reserve(buffer_.size() + 1);
    sum_b_.reserve(buffer_.size() + 1);
    for (std::uint8_t byte : bytes) {
        std::uint8_t a = static_cast<std::uint8_t>(sum_a_.back() + byte);
        sum_a_.push_back(a);
        sum_b_.push_back(static_cast<std::uint8_t>(sum_b_.back() + a));
    }
}

// Over bytes x[from..to): A = the sum of the bytes, B = the sum of the
// running A after each, which is the sum of sum_a_[from+1..to] less
// (to - from) times sum_a_[from].
Checksum FrameDecoder::checksum_of(std::size_t from, std::size_t to) const {
    Checksum sum;
    sum.a = static_cast<std::uint8_t>(sum_a_[to] - sum_a_[from]);
    sum.b = static_cast<std::uint8_t>(sum_b_[to] - sum_b_[from] - (to - from) * sum_a_[from]);
    return sum;
}

std::optional<Frame> FrameDecoder::next() {
    std::size_t i = start_;
    while (i + 1 < buffer_.size() && !(buffer_[i] == sync_1 && buffer_[i + 1] == sync_2)) ++i;
    if (i + 1 >= buffer_.size()) {
        // A last sync byte may be the first of a pair still to come.
        std::size_t keep = !finished_ && i < buffer_.size() && buffer_[i] == sync_1 ? i : buffer_.size();
        skipped_ += keep - start_;
        start_ = keep;
        return std::nullopt;
    }
    skipped_ += i - start_;
    start_ = i;

    std::size_t available = buffer_.size() - i;
    Frame frame;
    frame.offset = buffer_offset_ + i;
    if (available >= 4) {
        frame.message_class = buffer_[i + 2];
        frame.message_id = buffer_[i + 3];
    }
    // A frame that fails is passed over by its first sync byte only.
    auto failed = [&](Frame::Kind kind) {
        frame.kind = kind;
        start_ = i + 1;
        skipped_ += 1;
        return frame;
    };
    if (available < header_bytes) {
        if (!finished_) return std::nullopt;
        return failed(Frame::Kind::cut);
    }
    frame.stated_length = buffer_[i + 4] | static_cast<std::size_t>(buffer_[i + 5]) << 8;
    if (frame.stated_length > longest_payload) return failed(Frame::Kind::bad_length);
    std::size_t total = header_bytes + frame.stated_length + checksum_bytes;
    if (available < total) {
        if (!finished_) return std::nullopt;
        return failed(Frame::Kind::cut);
    }
    std::span<const std::uint8_t> body(buffer_.data() + i + 2, 4 + frame.stated_length);
    Checksum stated{buffer_[i + total - 2], buffer_[i + total - 1]};
    if (checksum_of(i + 2, i + total - 2) != stated) return failed(Frame::Kind::bad_checksum);
    frame.payload.assign(body.begin() + 4, body.end());
    start_ = i + total;
    return frame;
}

std::vector<Frame> decode_all(std::span<const std::uint8_t> bytes) {
    FrameDecoder decoder;
    decoder.feed(bytes);
    decoder.finish();
    std::vector<Frame> frames;
    while (auto frame = decoder.next()) frames.push_back(std::move(*frame));
    return frames;
}

} // namespace ubx
