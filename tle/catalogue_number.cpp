#include "tle/catalogue_number.h"

namespace tle {
namespace {

static_assert(alpha5_letters.size() == 24);

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<std::string> catalogue_number_text(long number) {
    if (number < 0 || number > highest_alpha5_catalogue_number) return std::nullopt;
    std::string text(5, '0');
    long low = number % 10000;
    for (int i = 4; i >= 1; --i, low /= 10) text[static_cast<std::size_t>(i)] = static_cast<char>('0' + low % 10);
    long lead = number / 10000;
    text[0] = lead < 10 ? static_cast<char>('0' + lead) : alpha5_letters[static_cast<std::size_t>(lead - 10)];
    return text;
}

std::optional<long> read_catalogue_number(std::string_view text) {
    if (text.size() != 5) return std::nullopt;
    std::size_t blanks = 0;
    while (blanks < 4 && text[blanks] == ' ') ++blanks;
    long lead = 0;
    if (blanks == 0 && !is_digit(text[0])) {
        std::size_t letter = alpha5_letters.find(text[0]);
        if (letter == std::string_view::npos) return std::nullopt;
        lead = static_cast<long>(letter) + 10;
        blanks = 1;
    }
    long low = 0;
    for (std::size_t i = blanks; i < 5; ++i) {
        if (!is_digit(text[i])) return std::nullopt;
        low = low * 10 + (text[i] - '0');
    }
    return lead * 10000 + low;
}

} // namespace tle
