// Which lines of an NMEA capture are "$GPALM" sentences, and whether their
// checksum is right.
#pragma once

#include <string_view>

namespace wimbrell {

enum class SentenceCheck {
    skipped,         // not a "$GPALM" sentence, no "*", or no hex digit after it
    bad_checksum,    // a "$GPALM" sentence whose checksum differs
    checksum_right,  // a "$GPALM" sentence to decode
};

// A line is a sentence when its first six characters are "$GPALM", letters
// compared without regard to case. Its checksum is the XOR of the characters
// from the one after "$" up to the first "*"; the received value is every
// hex digit right after that "*" (so 4C and 04C are the same).
SentenceCheck check_sentence(std::string_view line);

} // namespace wimbrell
