#include "wimbrell/sentence_check.h"

#include "wimbrell/hex_digit.h"
#include "yuma/find_text.h"

#include <cstddef>
#include <optional>

namespace wimbrell {

SentenceCheck check_sentence(std::string_view line) {
    if (line.size() < 6 || yuma::find_text(line.substr(0, 6), "$GPALM") != 0) return SentenceCheck::skipped;
    std::optional<std::size_t> star = yuma::find_text(line, "*");
    if (!star) return SentenceCheck::skipped;

    unsigned computed = 0;
    for (std::size_t i = 1; i < *star; ++i) computed ^= static_cast<unsigned char>(line[i]);

    // Any value above 0xFF can never match; it is held at 0x100 so that a
    // long run of digits cannot overflow.
    unsigned received = 0;
    std::size_t digits = 0;
    for (std::size_t i = *star + 1; i < line.size() && hex_digit_value(line[i]) >= 0; ++i, ++digits) {
        received = received * 16u + static_cast<unsigned>(hex_digit_value(line[i]));
        if (received > 0xFF) received = 0x100;
    }
    if (digits == 0) return SentenceCheck::skipped;
    return received == computed ? SentenceCheck::checksum_right : SentenceCheck::bad_checksum;
}

} // namespace wimbrell
