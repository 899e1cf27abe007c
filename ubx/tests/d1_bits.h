// BeiDou D1 and D2 subframes built field by field for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ubx_test {

// A D1 subframe: its 300 bits set field by field (numbered from 0, the BCH
// bits in place), then each word's BCH(15,11,1) check bits (section 5.1.3).
struct D1Bits {
    std::array<int, 300> bit{};
    void put(std::size_t first, int length, std::int64_t value) {
        for (int i = 0; i < length; ++i)
            bit[first + static_cast<std::size_t>(i)] = static_cast<int>((value >> (length - 1 - i)) & 1);
    }
    // A field split over two words: its high part first.
    void put_split(std::size_t a, int la, std::size_t b, int lb, std::int64_t value) {
        put(a, la, value >> lb);
        put(b, lb, value);
    }
    // A field over several parts, its most significant bits first.
    void put_parts(std::initializer_list<std::pair<std::size_t, int>> parts, std::int64_t value) {
        int left = 0;
        for (const auto& p : parts) left += p.second;
        for (const auto& p : parts) {
            left -= p.second;
            put(p.first, p.second, value >> left);
        }
    }
    static std::uint32_t check_bits(std::uint32_t info11) {
        std::uint32_t r = info11 << 4;
        for (int i = 14; i >= 4; --i)
            if ((r >> i) & 1) r ^= 0x13u << (i - 4);
        return r;
    }
    std::vector<std::uint32_t> words() const {
        std::vector<std::uint32_t> w(10);
        for (std::size_t i = 0; i < 10; ++i)
            for (std::size_t j = 0; j < 30; ++j) w[i] = w[i] << 1 | static_cast<std::uint32_t>(bit[30 * i + j]);
        w[0] = (w[0] & ~0xFu) | check_bits((w[0] >> 4) & 0x7FF);
        for (std::size_t i = 1; i < 10; ++i) {
            std::uint32_t first = (w[i] >> 19) & 0x7FF, second = (w[i] >> 8) & 0x7FF;
            w[i] = (w[i] & ~0xFFu) | check_bits(first) << 4 | check_bits(second);
        }
        return w;
    }
};

inline D1Bits d1_page(int subframe, int page, std::uint32_t sow) {
    D1Bits s;
    s.put(0, 11, 0x712);  // preamble
    s.put(15, 3, subframe);
    s.put_split(18, 8, 30, 12, sow);
    s.put(43, 7, page);
    return s;
}

} // namespace ubx_test
