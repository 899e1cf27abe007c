// The fields of a YUMA almanac record, each found by its keyword, and the
// reading of a whole record from the scanner into an AlmanacRecord.
#pragma once

#include "yuma/almanac_record.h"
#include "yuma/scanner.h"

#include <array>
#include <optional>

namespace yuma {

// The keyword of each field of a record, in the order in which the fields
// stand in the record. "Rate of Right Ascen" comes before "Right Ascen at",
// so that the search for the latter starts past the former.
inline constexpr std::array<const char*, 13> field_keywords = {
    "ID:", "Health", "Eccentricity:", "Time of App", "Orbital Incl", "Rate of Right Ascen", "SQRT(A)",
    "Right Ascen at", "Argument of Perig", "Mean Anom", "Af0", "Af1", "week"};

// The scanner's current record, each field's keyword searched in turn from
// the line of the one before and its value read by the almanac value rule
// (a number and nothing but blanks behind it). None when a keyword is
// missing or stands without its colon, or a value is no number or does not
// fit its field (the PRN, health and week as 16-bit integers).
std::optional<AlmanacRecord> read_almanac_record(RecordScanner& scanner);

} // namespace yuma
