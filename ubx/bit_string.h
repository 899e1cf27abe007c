// A navigation message's bits in the order of transmission, read as the
// interface documents number them: a field by its first bit (counted from
// 0 here) and its length, most significant bit first.
#pragma once

#include <cstdint>
#include <vector>

namespace ubx {

class BitString {
public:
    // Appends the low `count` bits of value, its most significant first.
    void append(std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits_.push_back(static_cast<std::uint8_t>((value >> i) & 1));
    }
    std::size_t size() const { return bits_.size(); }

    // The field as an unsigned number; bits beyond the end read as 0.
    std::uint64_t unsigned_at(std::size_t first, int length) const {
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i) {
            std::size_t at = first + static_cast<std::size_t>(i);
            value = value << 1 | (at < bits_.size() ? bits_[at] : 0);
        }
        return value;
    }
    // The field as a two's complement number.
    std::int64_t signed_at(std::size_t first, int length) const {
        std::uint64_t value = unsigned_at(first, length);
        if (length > 0 && length < 64 && (value >> (length - 1)) & 1) return static_cast<std::int64_t>(value) - (std::int64_t{1} << length);
        return static_cast<std::int64_t>(value);
    }
    // A sign-magnitude field (GLONASS): the first bit the sign.
    std::int64_t sign_magnitude_at(std::size_t first, int length) const {
        std::int64_t magnitude = static_cast<std::int64_t>(unsigned_at(first + 1, length - 1));
        return unsigned_at(first, 1) ? -magnitude : magnitude;
    }
    // Two fields joined, the first the more significant part.
    std::uint64_t unsigned_joined(std::size_t first_a, int length_a, std::size_t first_b, int length_b) const {
        return unsigned_at(first_a, length_a) << length_b | unsigned_at(first_b, length_b);
    }
    std::int64_t signed_joined(std::size_t first_a, int length_a, std::size_t first_b, int length_b) const {
        std::uint64_t value = unsigned_joined(first_a, length_a, first_b, length_b);
        int length = length_a + length_b;
        if ((value >> (length - 1)) & 1) return static_cast<std::int64_t>(value) - (std::int64_t{1} << length);
        return static_cast<std::int64_t>(value);
    }

private:
    std::vector<std::uint8_t> bits_;
};

} // namespace ubx
