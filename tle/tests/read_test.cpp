#include "tle/read.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

// Published set of the verification data (Vanguard 1, 00005).
const std::string line1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const std::string line2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";

// The line with `text` put at 1-based column `column` and its checksum
// digit made right again.
std::string patched(std::string line, int column, const std::string& text) {
    line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    int sum = 0;
    for (std::size_t i = 0; i < 68 && i < line.size(); ++i) {
        if (line[i] >= '0' && line[i] <= '9')
            sum += line[i] - '0';
        else if (line[i] == '-')
            sum += 1;
    }
    if (line.size() >= 69)
        line[68] = static_cast<char>('0' + sum % 10);
    return line;
}

tle::ElementSet read_ok(const std::string& l1, const std::string& l2) {
    const auto read = tle::read_element_lines(l1, l2);
    if (const auto* error = std::get_if<tle::ReadError>(&read))
        ADD_FAILURE() << error->message();
    return std::get_if<tle::ElementSet>(&read) ? std::get<tle::ElementSet>(read)
                                                      : tle::ElementSet{};
}

TEST(ReadElementLines, ReadsEveryFieldByItsColumns) {
    const tle::ElementSet e = read_ok(line1 + "\r\n", line2 + "\n");
    EXPECT_EQ(e.catalogue_number, 5);
    EXPECT_EQ(e.classification, 'U');
    EXPECT_EQ(e.international_designator, "58002B");
    EXPECT_EQ(e.epoch_year, 2000);
    EXPECT_DOUBLE_EQ(e.epoch_day, 179.78495062);
    EXPECT_DOUBLE_EQ(e.mean_motion_dot_rev_per_day2, 0.00000023);
    EXPECT_DOUBLE_EQ(e.mean_motion_ddot_rev_per_day3, 0.0);
    EXPECT_DOUBLE_EQ(e.bstar_per_earth_radius, 0.28098e-4);
    EXPECT_EQ(e.ephemeris_type, 0);
    EXPECT_EQ(e.element_set_number, 475);
    EXPECT_DOUBLE_EQ(e.inclination_deg, 34.2682);
    EXPECT_DOUBLE_EQ(e.right_ascension_deg, 348.7242);
    EXPECT_DOUBLE_EQ(e.eccentricity, 0.1859667);
    EXPECT_DOUBLE_EQ(e.argument_of_perigee_deg, 331.7664);
    EXPECT_DOUBLE_EQ(e.mean_anomaly_deg, 19.3264);
    EXPECT_DOUBLE_EQ(e.mean_motion_rev_per_day, 10.82419157);
    EXPECT_EQ(e.revolution_number, 41366);
    // 2000 day 179.78495062 is 2000 June 27 18:50:19.7 UTC.
    EXPECT_NEAR(tle::epoch_julian_date(e), 2451723.28495062, 1e-8);
}

TEST(ReadElementLines, ReadsAlpha5CatalogueNumbers) {
    const tle::ElementSet e = read_ok(patched(line1, 3, "Z9999"), patched(line2, 3, "Z9999"));
    EXPECT_EQ(e.catalogue_number, 339999);
    const auto differing = tle::read_element_lines(patched(line1, 3, "A0000"), patched(line2, 3, "10000"));
    ASSERT_TRUE(std::holds_alternative<tle::ReadError>(differing));
    EXPECT_EQ(std::get<tle::ReadError>(differing).message(),
              "line 2, catalogue number: 10000 differs from line 1's 100000");
}

TEST(ReadElementLines, ReadsTheLinesTheConverterWrites) {
    // Without and with a cross-reference entry: zero drag terms, element set
    // and revolution numbers written as zeros.
    const tle::ElementSet plain =
        read_ok("1 00007U 00  0  0 24102.69298490  .00000000  00000-0  00000-0 0  0006",
                "2 00007  55.0747 330.0323 0051235  50.2222 218.5932  2.00565829 00007");
    EXPECT_EQ(plain.catalogue_number, 7);
    EXPECT_EQ(plain.international_designator, "00  0  0");
    EXPECT_EQ(plain.epoch_year, 2024);
    EXPECT_DOUBLE_EQ(plain.eccentricity, 0.0051235);
    const tle::ElementSet entry =
        read_ok("1 12345U 98765B   24102.69312500  .00000000  00000-0  00000-0 0  0008",
                "2 12345  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00006");
    EXPECT_EQ(entry.catalogue_number, 12345);
    EXPECT_EQ(entry.international_designator, "98765B");
    EXPECT_DOUBLE_EQ(entry.right_ascension_deg, 330.0829);
    // An epoch 18 s before New Year 2017 keeps the GPS year and day 0.
    const tle::ElementSet new_year =
        read_ok(patched("1 00001U 00  0  0 17000.99979167  .00000000  00000-0  00000-0 0  0000", 1, "1"),
                patched("2 00001  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00000", 1, "2"));
    EXPECT_NEAR(tle::epoch_julian_date(new_year), 2457754.5 + 0.99979167 - 1.0, 1e-9);
}

TEST(ReadElementLines, TwoDigitYearsAndExponentFields) {
    const struct {
        const char* year;
        int full_year;
    } years[] = {{"57", 1957}, {"99", 1999}, {"00", 2000}, {"56", 2056}};
    for (const auto& c : years)
        EXPECT_EQ(read_ok(patched(line1, 19, c.year), line2).epoch_year, c.full_year) << c.year;

    const struct {
        const char* field;
        double value;
    } exponents[] = {{" 12345-4", 0.12345e-4}, {"-12345-4", -0.12345e-4}, {" 12345+1", 1.2345},
                     {"+50000 0", 0.5},        {" 00000-0", 0.0}};
    for (const auto& c : exponents) {
        EXPECT_DOUBLE_EQ(read_ok(patched(line1, 54, c.field), line2).bstar_per_earth_radius, c.value) << c.field;
        EXPECT_DOUBLE_EQ(read_ok(patched(line1, 45, c.field), line2).mean_motion_ddot_rev_per_day3, c.value) << c.field;
    }
}

TEST(ReadElementLines, ABadLineNamesTheLineTheFieldAndWhy) {
    const struct {
        std::string l1, l2;
        int line;
        const char* field;
        const char* reason;
    } cases[] = {
        {line1.substr(0, 68) + "7", line2, 1, "checksum", "is 7, the line sums to 3"},
        {line1, line2.substr(0, 68) + "x", 2, "checksum", "column 69 holds 'x', not a digit"},
        {line1, line2.substr(0, 68), 2, "length", "69 columns expected, found 68"},
        {line1 + " ", line2, 1, "length", "69 columns expected, found 70"},
        {patched(line1, 1, "2"), line2, 1, "line number", "column 1 holds '2', not 1"},
        {line1, patched(line2, 1, "1"), 2, "line number", "column 1 holds '1', not 2"},
        {line1, patched(line2, 3, "00006"), 2, "catalogue number", "6 differs from line 1's 5"},
        {patched(line1, 3, "0O005"), line2, 1, "catalogue number", "\"0O005\" is not a catalogue number"},
        {patched(line1, 3, "I0005"), line2, 1, "catalogue number", "\"I0005\" is not a catalogue number"},
        {line1, patched(line2, 9, " 34.2x82"), 2, "inclination", "\" 34.2x82\" is not a number"},
        {line1, patched(line2, 53, "10.82.19157"), 2, "mean motion", "\"10.82.19157\" is not a number"},
        {line1, patched(line2, 53, "           "), 2, "mean motion", "\"           \" is not a number"},
        {line1, patched(line2, 27, "18596-7"), 2, "eccentricity", "\"18596-7\" is not a digit string"},
        {patched(line1, 54, " 28098*4"), line2, 1, "drag term", "\" 28098*4\" is not an exponent field like \" 12345-4\""},
        {patched(line1, 45, " 2809 -4"), line2, 1, "second derivative of mean motion",
         "\" 2809 -4\" is not an exponent field like \" 12345-4\""},
        {patched(line1, 34, " .0000002x"), line2, 1, "first derivative of mean motion",
         "\" .0000002x\" is not a number"},
        {patched(line1, 19, "0x"), line2, 1, "epoch year", "\"0x\" is not two digits"},
        {patched(line1, 21, "367.78495062"), line2, 1, "epoch day", "\"367.78495062\" lies outside 0 to 367"},
        {patched(line1, 18, "X"), line2, 1, "column 18", "must be blank"},
        {patched(line1, 8, " "), line2, 1, "classification", "is blank"},
        {patched(line1, 65, " 4x5"), line2, 1, "element set number", "\" 4x5\" is not a whole number"},
    };
    for (const auto& c : cases) {
        const auto read = tle::read_element_lines(c.l1, c.l2);
        const auto* error = std::get_if<tle::ReadError>(&read);
        ASSERT_NE(error, nullptr) << c.field << ": " << c.reason;
        EXPECT_EQ(error->line, c.line) << c.reason;
        EXPECT_EQ(error->field, c.field) << c.reason;
        EXPECT_EQ(error->reason, c.reason);
    }
    const auto read = tle::read_element_lines(line1, patched(line2, 9, " 34.2x82"));
    EXPECT_EQ(std::get<tle::ReadError>(read).message(), "line 2, inclination: \" 34.2x82\" is not a number");
}

TEST(ReadElementLines, ChecksumCheckCanBeTurnedOff) {
    const std::string wrong = line1.substr(0, 68) + "7";
    const auto read = tle::read_element_lines(wrong, line2, {.check_checksum = false});
    ASSERT_TRUE(std::holds_alternative<tle::ElementSet>(read));
    EXPECT_EQ(std::get<tle::ElementSet>(read).catalogue_number, 5);
}

} // namespace
