// Reading element sets back from the four OMM forms the writers write (KVN,
// XML, CSV, JSON), told by the text itself. Each message becomes the same
// element set the writer was given; the TLE-specific fields a message lacks
// are zero.
#pragma once

#include "omm/writers.h"
#include "tle/element_set.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace omm {

// The form of a text of messages by its first characters, or nothing when
// it is none of them.
std::optional<Form> form_of_text(std::string_view text);

// Why a text gave no sets: its message (1 the first) and why.
struct OmmReadError {
    int message = 0;  // 0: the text as a whole
    std::string reason;
    std::string text() const;  // "message 3: EPOCH is not a date"
};

std::variant<std::vector<tle::ElementSet>, OmmReadError> read_omm(std::string_view text);

} // namespace omm
