// The value of one hexadecimal digit, upper or lower case.
#pragma once

namespace wimbrell {

// 0..15 for a hex digit, -1 for any other character.
inline int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace wimbrell
