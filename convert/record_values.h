// Reading the values of one almanac record from the texts behind its
// keywords, and refusing the values from which no valid element set can
// come.
#pragma once

#include "convert/record_conversion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace convert {

// The keywords of a record, in the order in which they are searched.
inline constexpr std::array<const char*, 9> record_keywords = {
    "ID:", "Eccentricity:", "Time of App", "Orbital Incl", "SQRT(A)",
    "Right Ascen at", "Argument of Perig", "Mean Anom", "week"};
inline constexpr std::size_t id_keyword = 0;
inline constexpr std::size_t sqrt_a_keyword = 4;
inline constexpr std::size_t week_keyword = 8;

struct ValueLine {
    std::string_view value_text;  // after the keyword's colon
    bool holds_nul = false;       // the line holds a NUL byte
};
using RecordLines = std::array<ValueLine, record_keywords.size()>;

// Fills values from the lines, in keyword order, and returns the index of
// the first keyword whose value is refused: a line without a number, with
// anything but blanks after its number, or with a NUL byte; a PRN outside
// 1..32767, an eccentricity below 0 or one that rounds to 1 in seven
// digits, a time of applicability outside 0..604799.x, an inclination
// outside 0..pi, a node, perigee or mean anomaly beyond +-2 pi, a SQRT(A)
// outside 2526..20000 m^1/2 (an orbit above the Earth's surface, within
// 400 000 km), a negative week. A negative zero is kept as zero.
std::optional<std::size_t> read_record_values(const RecordLines& lines, convert::RecordValues& values);

// The same checks for values that another almanac form gave as numbers:
// the PRN and the week are checked before they are narrowed into values,
// then the real values in place, in keyword order.
std::optional<std::size_t> check_record_values(std::int64_t prn, std::int64_t week, convert::RecordValues& values);

// The PRN that messages name: the "ID:" value as read, 0 without a number.
long long prn_for_messages(std::string_view id_value_text);

// A value text as a message shows it: blanks trimmed at both ends, at most
// `longest` characters (a YUMA value 20; a SEM field whole), anything but
// printable ASCII shown as '?'.
std::string value_for_messages(std::string_view value_text, std::size_t longest = 20);

} // namespace convert
