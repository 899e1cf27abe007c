// The fields of a UBX payload: little-endian integers at a byte offset
// (u-blox receiver interface descriptions, "UBX data types"). The caller
// has checked the payload's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ubx {

inline std::uint32_t u4(const std::vector<std::uint8_t>& p, std::size_t at) {
    return p[at] | static_cast<std::uint32_t>(p[at + 1]) << 8 | static_cast<std::uint32_t>(p[at + 2]) << 16 |
           static_cast<std::uint32_t>(p[at + 3]) << 24;
}
inline std::int32_t i4(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::int32_t>(u4(p, at));
}
inline std::uint16_t u2(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | p[at + 1] << 8);
}
inline std::int16_t i2(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::int16_t>(u2(p, at));
}
inline std::int8_t i1(const std::vector<std::uint8_t>& p, std::size_t at) { return static_cast<std::int8_t>(p[at]); }

} // namespace ubx
