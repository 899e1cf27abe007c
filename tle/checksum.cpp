#include "tle/checksum.h"

#include <algorithm>

namespace tle {

int checksum_digit(std::string_view line) {
    unsigned sum = 0;
    std::size_t counted = std::min<std::size_t>(line.size(), 68);
    for (std::size_t i = 0; i < counted; ++i) sum += checksum_weights[static_cast<unsigned char>(line[i])];
    return static_cast<int>(sum % 10);
}

void append_checksum(std::string& line) {
    line += static_cast<char>('0' + checksum_digit(line));
    line += '\n';
}

} // namespace tle
