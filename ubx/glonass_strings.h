// GLONASS navigation strings (GLONASS ICD, edition 5.1, section 4.3 to
// 4.5): 85 bits, bit 85 sent first and always 0, bits 84-81 the string
// number, bits 8-1 the Hamming check bits. Strings 1 to 4 of a frame give
// the satellite's ephemeris, string 5 the date, the pairs 6-7, 8-9, 10-11,
// 12-13 and 14-15 (14-15 not in frame 5) one slot's almanac each.
#pragma once

#include "gnss/glonass_records.h"
#include "ubx/bit_string.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ubx {

struct GlonassString {
    BitString bits;  // bits 85..1 in that order
    int number = 0;  // 1..15
    // A field by the ICD's bit numbers, highest first.
    std::uint64_t unsigned_field(int high, int low) const;
    // A signed field: the ICD's signed values are sign and magnitude, the
    // sign in the highest bit.
    std::int64_t signed_field(int high, int low) const;
};

// The string in the three words RXM-SFRBX carries it in (words 1 and 2
// whole, the top 21 bits of word 3; u-blox M8 interface description,
// "GLONASS navigation data").
GlonassString glonass_string(std::uint32_t word_1, std::uint32_t word_2, std::uint32_t word_3);

// The Hamming code of the string holds (ICD section 4.7): every check
// sum C1..C7 and the overall one zero. A string with a single error is not
// corrected here: it is dropped.
bool glonass_hamming_holds(const GlonassString& s);

// Strings 1-4: the state vector and what comes with it, not yet dated
// (the record's reference time and frame time are left at 0).
struct GlonassFrameEphemeris {
    int slot = 0;
    int tb_minutes = 0;    // tb: minutes of the Moscow day (a multiple of 15)
    int tk_seconds = 0;    // tk: the start of the frame, seconds of the Moscow day
    int day_in_four_years = 0;  // NT (string 4)
    gnss::GlonassEphemeris record;  // everything but the reference time
};
// Nothing when a string is not the number it should be.
std::optional<GlonassFrameEphemeris> glonass_ephemeris(const std::array<GlonassString, 4>& strings_1_to_4,
                                                       int frequency_channel);

// String 5: the date of the almanac NA and the four-year interval N4.
struct GlonassDate {
    int almanac_day = 0;
    int four_year_interval = 0;
};
GlonassDate glonass_date(const GlonassString& string_5);

// String 14 of frame 5 (GLONASS-M, ICD Table 4.9 and section 4.5): UT1-UTC
// at the start of day NA (B1, 11 bits of 2^-10 s) and its change a day (B2,
// 10 bits of 2^-16 s), so UT1-UTC = B1 + B2 (days since NA).
struct GlonassEarthRotation {
    double b1_s = 0;
    double b2_s_per_day = 0;
};
GlonassEarthRotation glonass_earth_rotation(const GlonassString& string_14);

// One almanac pair (strings 6-7, ..., 14-15), dated by string 5.
gnss::GlonassAlmanac glonass_almanac(const GlonassString& first, const GlonassString& second, const GlonassDate& date);

// GPS seconds of tb on day NT of the four-year interval N4 (1 for
// 1996-1999), Moscow time being UTC + 3 h, with GPS - UTC as given.
double glonass_gps_seconds(int four_year_interval, int day_in_four_years, int tb_minutes, int gps_minus_utc_s);

} // namespace ubx
