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

// The 24-bit two's-complement semicircle count held in the first six hex
// digits of field_text, sign-extended; none when field_text does not begin
// with six hex digits.
std::optional<std::int32_t> read_angle24(std::string_view field_text);

// Decodes one sentence whose checksum is right. Either the record of its
// PRN is stored in full (and the flag, count and week updated) and true is
// returned, or the sentence is dropped with nothing changed and false is
// returned.
//
// The sentence is dropped when it has fewer than 15 commas, when a hex
// field is not exactly as many hex digits as its width in the NMEA 0183 ALM
// sentence (health 2, e 4, toa 2, delta-i 4, OMEGADOT 4, SQRT(A) 6, omega
// 6, OMEGA0 6, M0 6, af0 3, af1 3; the last field ends at the "*"), when
// the PRN is not 1 or 2 decimal digits of 1..32, or when the week is not 1
// to 4 decimal digits of at most 4095 (the widest full week). Nothing else
// may stand in these fields: no blank, sign or other character. The week is
// taken through almanac_week. Nothing outside the line is ever read.
bool decode_gpalm(std::string_view line, GpalmState& state);

} // namespace wimbrell
