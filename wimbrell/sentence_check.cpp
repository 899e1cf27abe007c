#include "wimbrell/sentence_check.h"

#include "wimbrell/hex_digit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wimbrell {

SentenceCheck check_sentence(std::string_view line) {
    constexpr std::string_view name = "$GPALM";
    if (line.size() < name.size()) return SentenceCheck::skipped;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i]) return SentenceCheck::skipped;
    }
    std::size_t star = line.find('*');
    if (star == std::string_view::npos) return SentenceCheck::skipped;

    // Eight characters at a time, then the bytes of the word folded together.
    std::uint64_t word_sum = 0;
    std::size_t i = 1;
    for (; i + 8 <= star; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + i, 8);
        word_sum ^= word;
    }
    word_sum ^= word_sum >> 32;
    word_sum ^= word_sum >> 16;
    word_sum ^= word_sum >> 8;
    auto computed = static_cast<unsigned>(word_sum & 0xFF);
    for (; i < star; ++i) computed ^= static_cast<unsigned char>(line[i]);

    // Any value above 0xFF can never match; it is held at 0x100 so that a
    // long run of digits cannot overflow.
    unsigned received = 0;
    std::size_t digits = 0;
    for (std::size_t i = star + 1; i < line.size() && hex_digit_value(line[i]) >= 0; ++i, ++digits) {
        received = received * 16u + static_cast<unsigned>(hex_digit_value(line[i]));
        if (received > 0xFF) received = 0x100;
    }
    if (digits == 0) return SentenceCheck::skipped;
    return received == computed ? SentenceCheck::checksum_right : SentenceCheck::bad_checksum;
}

} // namespace wimbrell
