#include "tle/read.h"

#include "tle/catalogue_number.h"
#include "tle/checksum.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace tle {
namespace {

constexpr std::size_t line_length = 69;

// A column's text as a message shows it: between double quotes.
std::string in_quotes(std::string_view text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// A field of the published format: its name and its columns (1-based,
// inclusive).
struct Field {
    const char* name;
    int first;
    int last;
};

// Line 1.
constexpr Field catalogue_1{"catalogue number", 3, 7};
constexpr Field classification{"classification", 8, 8};
constexpr Field designator{"international designator", 10, 17};
constexpr Field epoch_year{"epoch year", 19, 20};
constexpr Field epoch_day{"epoch day", 21, 32};
constexpr Field mean_motion_dot{"first derivative of mean motion", 34, 43};
constexpr Field mean_motion_ddot{"second derivative of mean motion", 45, 52};
constexpr Field bstar{"drag term", 54, 61};
constexpr Field ephemeris_type{"ephemeris type", 63, 63};
constexpr Field element_set_number{"element set number", 65, 68};
constexpr int blanks_1[] = {2, 9, 18, 33, 44, 53, 62, 64};
// Line 2.
constexpr Field catalogue_2{"catalogue number", 3, 7};
constexpr Field inclination{"inclination", 9, 16};
constexpr Field right_ascension{"right ascension", 18, 25};
constexpr Field eccentricity{"eccentricity", 27, 33};
constexpr Field argument_of_perigee{"argument of perigee", 35, 42};
constexpr Field mean_anomaly{"mean anomaly", 44, 51};
constexpr Field mean_motion{"mean motion", 53, 63};
constexpr Field revolution_number{"revolution number", 64, 68};
constexpr int blanks_2[] = {2, 8, 17, 26, 34, 43, 52};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::optional<double> to_double(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One line being read: its number and text, and the first error met.
class LineReader {
public:
    LineReader(int number, std::string_view text) : number_(number), text_(text) {}

    std::optional<ReadError> error;

    std::string_view column(const Field& f) const {
        return text_.substr(static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.last - f.first + 1));
    }

    void fail(const std::string& field, const std::string& reason) {
        if (!error)
            error = ReadError{number_, field, reason};
    }

    // Length, line number, checksum and blank separators: the frame the
    // fields are read from.
    bool frame(const int* blanks, std::size_t blank_count) {
        while (!text_.empty() && (text_.back() == '\n' || text_.back() == '\r'))
            text_.remove_suffix(1);
        if (text_.size() != line_length) {
            fail("length", std::to_string(line_length) + " columns expected, found " + std::to_string(text_.size()));
            return false;
        }
        if (text_[0] != '0' + number_) {
            fail("line number", "column 1 holds '" + std::string(1, text_[0]) + "', not " + std::to_string(number_));
            return false;
        }
        for (std::size_t i = 0; i < blank_count; ++i) {
            if (text_[static_cast<std::size_t>(blanks[i] - 1)] != ' ') {
                fail("column " + std::to_string(blanks[i]), "must be blank");
                return false;
            }
        }
        return true;
    }

    bool checksum() {
        const char written = text_[line_length - 1];
        if (!is_digit(written)) {
            fail("checksum", "column 69 holds '" + std::string(1, written) + "', not a digit");
            return false;
        }
        const int sum = checksum_digit(text_);
        if (sum != written - '0') {
            fail("checksum", std::string("is ") + written + ", the line sums to " + std::to_string(sum));
            return false;
        }
        return true;
    }

    // A decimal number, blanks around it allowed: [sign] digits [. digits].
    double decimal(const Field& f) {
        const std::string_view text = trim(column(f));
        int digits = 0;
        bool point = false;
        bool valid = !text.empty();
        for (std::size_t i = 0; i < text.size() && valid; ++i) {
            const char c = text[i];
            if (is_digit(c))
                ++digits;
            else if (c == '.' && !point)
                point = true;
            else if (!((c == '-' || c == '+') && i == 0))
                valid = false;
        }
        const std::optional<double> value = valid && digits > 0 ? to_double(text) : std::nullopt;
        if (!value) {
            fail(f.name, in_quotes(column(f)) + " is not a number");
            return 0;
        }
        return *value;
    }

    // A whole number right-aligned in its columns; all blank reads as 0
    // where the format allows it.
    long integer(const Field& f, bool blank_is_zero) {
        const std::string_view text = trim(column(f));
        if (text.empty() && blank_is_zero)
            return 0;
        long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            fail(f.name, in_quotes(column(f)) + " is not a whole number");
            return 0;
        }
        return value;
    }

    // Digits, or an Alpha-5 letter and four digits (see catalogue_number.h).
    long catalogue(const Field& f) {
        if (auto number = read_catalogue_number(column(f)))
            return *number;
        fail(f.name, "\"" + std::string(column(f)) + "\" is not a catalogue number");
        return 0;
    }

    // Digits with an implied leading decimal point ("0012345" is 0.0012345);
    // blanks count as zeros.
    double implied_fraction(const Field& f) {
        std::string text = "0.";
        bool has_digit = false;
        for (const char c : column(f)) {
            if (c == ' ') {
                text += '0';
            } else if (is_digit(c)) {
                text += c;
                has_digit = true;
            } else {
                has_digit = false;
                break;
            }
        }
        const std::optional<double> value = has_digit ? to_double(text) : std::nullopt;
        if (!value) {
            fail(f.name, in_quotes(column(f)) + " is not a digit string");
            return 0;
        }
        return *value;
    }

    // An exponent field such as " 12345-4": sign, five digits with an
    // implied leading decimal point, exponent sign and digit (0.12345e-4).
    double exponent_field(const Field& f) {
        const std::string_view text = column(f);
        bool valid = text.size() == 8 && (text[0] == ' ' || text[0] == '+' || text[0] == '-') &&
                     (text[6] == '+' || text[6] == '-' || text[6] == ' ') && is_digit(text[7]);
        for (std::size_t i = 1; i < 6 && valid; ++i)
            valid = is_digit(text[i]);
        if (!valid) {
            fail(f.name, in_quotes(text) + " is not an exponent field like \" 12345-4\"");
            return 0;
        }
        std::string number;
        if (text[0] == '-')
            number += '-';
        number += "0.";
        number += text.substr(1, 5);
        number += 'e';
        if (text[6] == '-')
            number += '-';
        number += text[7];
        return *to_double(number);
    }

private:
    int number_;
    std::string_view text_;
};

} // namespace

std::string ReadError::message() const {
    return "line " + std::to_string(line) + ", " + field + ": " + reason;
}

ReadResult read_element_lines(std::string_view line1, std::string_view line2, ReadOptions options) {
    ElementSet e;

    LineReader one(1, line1);
    if (one.frame(blanks_1, std::size(blanks_1)) && (!options.check_checksum || one.checksum())) {
        e.catalogue_number = one.catalogue(catalogue_1);
        e.classification = one.column(classification)[0];
        if (e.classification == ' ')
            one.fail(classification.name, "is blank");
        e.international_designator = std::string(one.column(designator));
        while (!e.international_designator.empty() && e.international_designator.back() == ' ')
            e.international_designator.pop_back();
        const std::string_view year = one.column(epoch_year);
        if (!is_digit(year[0]) || !is_digit(year[1]))
            one.fail(epoch_year.name, in_quotes(year) + " is not two digits");
        const int yy = (year[0] - '0') * 10 + (year[1] - '0');
        e.epoch_year = yy >= 57 ? 1900 + yy : 2000 + yy;
        e.epoch_day = one.decimal(epoch_day);
        // A UTC epoch moments before New Year keeps the GPS year and a day
        // below 1 in the converter's own lines: day 0 is read too.
        if (!one.error && !(e.epoch_day >= 0.0 && e.epoch_day < 367.0))
            one.fail(epoch_day.name, in_quotes(one.column(epoch_day)) + " lies outside 0 to 367");
        e.mean_motion_dot_rev_per_day2 = one.decimal(mean_motion_dot);
        e.mean_motion_ddot_rev_per_day3 = one.exponent_field(mean_motion_ddot);
        e.bstar_per_earth_radius = one.exponent_field(bstar);
        e.ephemeris_type = static_cast<int>(one.integer(ephemeris_type, true));
        e.element_set_number = one.integer(element_set_number, true);
    }
    if (one.error)
        return *one.error;

    LineReader two(2, line2);
    if (two.frame(blanks_2, std::size(blanks_2)) && (!options.check_checksum || two.checksum())) {
        const long catalogue = two.catalogue(catalogue_2);
        if (!two.error && catalogue != e.catalogue_number)
            two.fail(catalogue_2.name, std::to_string(catalogue) + " differs from line 1's " +
                                           std::to_string(e.catalogue_number));
        e.inclination_deg = two.decimal(inclination);
        e.right_ascension_deg = two.decimal(right_ascension);
        e.eccentricity = two.implied_fraction(eccentricity);
        e.argument_of_perigee_deg = two.decimal(argument_of_perigee);
        e.mean_anomaly_deg = two.decimal(mean_anomaly);
        e.mean_motion_rev_per_day = two.decimal(mean_motion);
        e.revolution_number = two.integer(revolution_number, true);
    }
    if (two.error)
        return *two.error;
    return e;
}

ReadResult read_three_lines(std::string_view lines) {
    const std::size_t first = lines.find('\n');
    const std::size_t second = first == std::string_view::npos ? first : lines.find('\n', first + 1);
    if (second == std::string_view::npos) return ReadError{0, "lines", "no element lines"};
    ReadResult read = read_element_lines(lines.substr(first + 1, second - first - 1), lines.substr(second + 1));
    if (auto* set = std::get_if<ElementSet>(&read)) set->name = std::string(lines.substr(0, first));
    return read;
}

} // namespace tle
