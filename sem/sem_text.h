// The SEM almanac text format: two header lines (the record count and a
// title; the week and the time of applicability), then one record per
// satellite of eight lines: PRN, SVN, URA, three lines of three numbers
// (eccentricity, inclination offset, rate of right ascension; square root of
// the semi-major axis, right ascension, argument of perigee; mean anomaly,
// clock bias, clock drift), health and configuration. Angles are in
// semicircles; the inclination is given as its offset from 0.30 semicircles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sem {

// Bytes of the file's start that suffice to recognise it.
inline constexpr std::size_t head_size = 1024;

// True when the text begins with the two header lines: a record count of at
// least 1 followed by a title (blanks between), then a week and a time of
// applicability, each a whole number, and nothing else on the line.
bool looks_like_sem(std::string_view head);

struct Header {
    std::int64_t record_count = 0;
    std::string title;
    std::int64_t week = 0;                // as the almanac carries it: the 10-bit week
    double time_of_applicability = 0;     // s into the week
    std::string week_text;                // the two values as written, for messages
    std::string time_of_applicability_text;
};

// The header from its two lines; nothing when they are not a SEM header.
std::optional<Header> read_header(std::string_view count_line, std::string_view week_line);

// The fields of a record, in the order of the file.
enum class Field {
    prn, svn, ura,
    eccentricity, inclination_offset, rate_of_right_ascension,
    sqrt_a, right_ascension, argument_of_perigee,
    mean_anomaly, clock_bias, clock_drift,
    health, configuration,
};
inline constexpr std::size_t field_count = 14;
inline constexpr std::size_t record_line_count = 8;

// How messages name a field ("Eccentricity", "SQRT(A)", ...).
std::string_view field_name(Field field);


// The texts of a record's fields, split from its lines by blanks. Of a line
// of several fields, the last one's text is the rest of the line, so that a
// value with anything but blanks after it reads as no number.
using FieldTexts = std::array<std::string, field_count>;
FieldTexts split_record(const std::array<std::string_view, record_line_count>& lines);

struct Record {
    std::int64_t prn = 0;
    std::int64_t svn = 0;
    std::int64_t ura = 0;
    double eccentricity = 0;
    double inclination_offset = 0;          // semicircles, from 0.30
    double rate_of_right_ascension = 0;     // semicircles/s
    double sqrt_a = 0;                      // m^1/2
    double right_ascension = 0;             // semicircles, node longitude at the start of the week
    double argument_of_perigee = 0;         // semicircles
    double mean_anomaly = 0;                // semicircles
    double clock_bias = 0;                  // s
    double clock_drift = 0;                 // s/s
    std::int64_t health = 0;
    std::int64_t configuration = 0;
};

// Fills the record from the texts in field order and gives the first field
// whose text is not a number with nothing but blanks around it: whole
// numbers for PRN, SVN, URA, health and configuration, decimal numbers with
// an optional exponent for the others.
std::optional<Field> parse_record(const FieldTexts& texts, Record& record);

// The two number forms: an optional sign and digits; for a real also an
// optional decimal point and an optional exponent (E or e, an optional sign,
// digits). Blanks around the number are allowed, nothing else.
std::optional<std::int64_t> whole_number(std::string_view text);
std::optional<double> real_number(std::string_view text);

} // namespace sem
