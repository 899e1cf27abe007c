// The value of one hexadecimal digit, upper or lower case.
#pragma once

#include <array>

namespace wimbrell {

// 0..15 for a hex digit, -1 for any other character.
inline int hex_digit_value(char c) {
    static constexpr auto values = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        for (int d = 0; d < 10; ++d) table['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) table['a' + d] = table['A' + d] = static_cast<signed char>(10 + d);
        return table;
    }();
    return values[static_cast<unsigned char>(c)];
}

} // namespace wimbrell
