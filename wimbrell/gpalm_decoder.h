// Decoding of "$GPALM" almanac sentences into the table of almanac records
// that the NMEA converter writes out.
#pragma once

#include "yuma/almanac_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wimbrell {

// What the reader has collected so far. The tables are indexed by PRN
// 1..32; entry 0 is never used.
struct GpalmState {
    std::array<yuma::AlmanacRecord, 33> almanac_table{};
    std::array<bool, 33> prn_present{};
    std::int16_t satellites_found = 0;  // number of set flags in prn_present
    std::int16_t gpalm_week = 0;        // week of the last accepted sentence
    std::int64_t received_week = 0;     // the same week as the sentence carried it
};

// The week as the file name, the record lines and the converter take it:
// a full GPS week of 1024 or more becomes the week modulo 1024, as almanac
// files carry it. Other values are kept.
std::int16_t almanac_week(std::int64_t received_week);

// The angle in radians of a 24-bit two's-complement semicircle count held
// in the first six hex digits of field_text; none when field_text does not
// begin with six hex digits.
std::optional<double> decode_angle24(std::string_view field_text);

// Decodes one sentence whose checksum is right. Either the record of its
// PRN is stored in full (and the flag, count and week updated) and true is
// returned, or the sentence is dropped with nothing changed and false is
// returned.
//
// The sentence is dropped when it has fewer than 15 commas, when a hex
// field does not begin with as many hex digits as its width (digits beyond
// the width are ignored), when the week field is not decimal digits only
// (empty, a sign, a blank, any other character) or too long for 64 bits,
// or when the PRN is not 1..32. The PRN is read by the integer reading rule
// (blanks, an optional sign, decimal digits up to the first other character;
// no digits give 0), so an empty PRN field reads as 0.
// The PRN range is checked on the number as read, before it is kept in 16
// bits; the week is taken through almanac_week.
// Nothing outside the line is ever read.
bool decode_gpalm(std::string_view line, GpalmState& state);

} // namespace wimbrell
