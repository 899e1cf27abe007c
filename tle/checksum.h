// The checksum of an element line, in its column 69: the sum of the first
// 68 columns modulo 10, each digit counting its value, each '-' counting 1
// and every other character 0.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tle {

// What each byte adds to the sum.
inline constexpr auto checksum_weights = [] {
    std::array<unsigned char, 256> weights{};
    for (int d = 1; d <= 9; ++d) weights['0' + d] = static_cast<unsigned char>(d);
    weights['-'] = 1;
    return weights;
}();

// The digit of the line's first 68 columns (fewer when it is shorter).
int checksum_digit(std::string_view line);

// Appends the checksum digit of the line and a line feed.
void append_checksum(std::string& line);

} // namespace tle
