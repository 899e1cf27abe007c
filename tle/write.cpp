#include "tle/write.h"

#include "text/number_text.h"
#include "tle/catalogue_number.h"
#include "tle/checksum.h"

#include <cmath>
#include <cstdio>

namespace tle {
namespace {

// A catalogue number in its five columns, or whole when it has no form there.
void append_catalogue_number(std::string& out, long number) {
    if (auto text = catalogue_number_text(number)) out += *text;
    else out += std::to_string(number);
}

// Two digits for 1957..2056, the whole year otherwise.
void append_epoch_year(std::string& out, int year) {
    if (year >= 1957 && year <= 2056) text::append_zero_filled(out, year % 100, 2);
    else out += std::to_string(year);
}

void append_degrees(std::string& out, double degrees) {
    text::append_fixed(out, degrees, 9, 4, text::FixedStyle::blank_sign);
}

// The first derivative of the mean motion in columns 34-43: a sign or a
// blank, then eight decimals without the leading zero (" .00000023").
void append_mean_motion_dot(std::string& out, double value) {
    out += std::signbit(value) && value != 0 ? '-' : ' ';
    char text[400];
    std::snprintf(text, sizeof text, "%.8f", std::fabs(value));
    std::string_view digits = text;
    if (digits.substr(0, 2) == "0.") digits.remove_prefix(1);
    out += digits;
}

// An exponent field such as " 28098-4": a sign or a blank, five digits with
// an implied leading decimal point, the exponent's sign and digit
// (0.28098e-4). Zero is " 00000-0".
void append_exponent_field(std::string& out, double value) {
    out += std::signbit(value) && value != 0 ? '-' : ' ';
    double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out += "00000-0";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.4e", magnitude);  // "2.8098e-05"
    std::string_view t = text;
    std::size_t e = t.find('e');
    if (!std::isfinite(magnitude) || e != 6) {
        out += t;  // no form in the field: the line is lengthened
        return;
    }
    out += t[0];
    out += t.substr(2, 4);
    long exponent = std::strtol(text + e + 1, nullptr, 10) + 1;
    out += exponent < 0 ? '-' : '+';
    out += std::to_string(std::labs(exponent));
}

// A whole number right-aligned in width columns with at least digits digits
// (the element set number 0 is " 000", the revolution number " 0000").
void append_whole(std::string& out, long value, int width, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%*.*ld", width, digits, value);
    out += text;
}

void append_checked(std::string& out, std::size_t line_start) {
    out += static_cast<char>('0' + checksum_digit(std::string_view(out).substr(line_start)));
    out += '\n';
}

} // namespace

void append_three_lines(std::string& out, const ElementSet& s) {
    out += s.name;
    out += '\n';

    std::size_t line1 = out.size();
    out += "1 ";
    append_catalogue_number(out, s.catalogue_number);
    out += s.classification;
    out += ' ';
    std::string designator = s.international_designator;
    if (designator.size() < 8) designator.resize(8, ' ');
    out += designator;
    out += ' ';
    append_epoch_year(out, s.epoch_year);
    text::append_fixed(out, s.epoch_day, 12, 8, text::FixedStyle::zero_fill);
    out += ' ';
    append_mean_motion_dot(out, s.mean_motion_dot_rev_per_day2);
    out += ' ';
    append_exponent_field(out, s.mean_motion_ddot_rev_per_day3);
    out += ' ';
    append_exponent_field(out, s.bstar_per_earth_radius);
    out += ' ';
    out += std::to_string(s.ephemeris_type);
    out += ' ';
    append_whole(out, s.element_set_number, 4, 3);
    append_checked(out, line1);

    std::size_t line2 = out.size();
    out += "2 ";
    append_catalogue_number(out, s.catalogue_number);
    append_degrees(out, s.inclination_deg);
    append_degrees(out, s.right_ascension_deg);
    out += ' ';
    text::append_fixed(out, s.eccentricity * 10000000.0, 7, 0, text::FixedStyle::zero_fill);
    append_degrees(out, s.argument_of_perigee_deg);
    append_degrees(out, s.mean_anomaly_deg);
    out += ' ';
    text::append_fixed(out, s.mean_motion_rev_per_day, 11, 8, text::FixedStyle::plain);
    append_whole(out, s.revolution_number, 5, 4);
    append_checked(out, line2);
}

std::string three_lines(const ElementSet& s) {
    std::string lines;
    append_three_lines(lines, s);
    return lines;
}

ReadResult as_written(const ElementSet& set) { return read_three_lines(three_lines(set)); }

} // namespace tle
