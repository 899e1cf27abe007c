#include "tle/checksum.h"
#include "tle/form.h"
#include "tle/read.h"
#include "tle/tests/sets.h"
#include "tle/write.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

tle::ElementSet prn_7() { return prn_7_set(); }

TEST(WriteThreeLines, TheNameLineAndBothElementLines) {
    EXPECT_EQ(tle::three_lines(prn_7()),
              "GPS PRN=07\n"
              "1 00007U 00  0  0 24102.69312500  .00000000  00000-0  00000-0 0  0005\n"
              "2 00007  55.0747 330.0829 0051235  50.2222 218.5932  2.00565829 00008\n");
    tle::ElementSet s = prn_7();
    s.name = "GLO PRN=03";
    s.catalogue_number = 100000;  // Alpha-5
    s.classification = 'S';
    s.international_designator = "26101AB";
    s.epoch_year = 2009;
    s.epoch_day = 5.5;
    std::string lines = tle::three_lines(s);
    EXPECT_EQ(lines.substr(0, 11 + 33), "GLO PRN=03\n1 A0000S 26101AB  09005.50000000 ");
    EXPECT_EQ(lines.substr(lines.find("\n2 ") + 1, 8), "2 A0000 ");
    EXPECT_EQ(tle::three_lines_fault(lines), std::nullopt);
}

// The fields the converter leaves at zero are written from the set, and
// read back as written.
TEST(WriteThreeLines, DragTermsAndNumbersReadBack) {
    tle::ElementSet s = prn_7();
    s.mean_motion_dot_rev_per_day2 = -0.00000023;
    s.mean_motion_ddot_rev_per_day3 = 0.12345e-6;
    s.bstar_per_earth_radius = 0.28098e-4;
    s.element_set_number = 475;
    s.revolution_number = 41366;
    std::string lines = tle::three_lines(s);
    EXPECT_NE(lines.find(" -.00000023  12345-6  28098-4 0  475"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" 2.0056582941366"), std::string::npos) << lines;
    EXPECT_EQ(tle::three_lines_fault(lines), std::nullopt) << lines;
    auto read = tle::as_written(s);
    ASSERT_TRUE(std::holds_alternative<tle::ElementSet>(read)) << std::get<tle::ReadError>(read).message();
    const tle::ElementSet& back = std::get<tle::ElementSet>(read);
    EXPECT_EQ(back.name, "GPS PRN=07");
    EXPECT_EQ(back.catalogue_number, 7);
    EXPECT_EQ(back.epoch_year, 2024);
    EXPECT_DOUBLE_EQ(back.mean_motion_dot_rev_per_day2, -0.00000023);
    EXPECT_DOUBLE_EQ(back.mean_motion_ddot_rev_per_day3, 0.12345e-6);
    EXPECT_DOUBLE_EQ(back.bstar_per_earth_radius, 0.28098e-4);
    EXPECT_EQ(back.element_set_number, 475);
    EXPECT_EQ(back.revolution_number, 41366);
    EXPECT_DOUBLE_EQ(back.eccentricity, 0.0051235);  // as line 2 rounds it
    // A mantissa that rounds up to 1 moves to the next power of ten.
    s.bstar_per_earth_radius = 0.999996e-4;
    EXPECT_NE(tle::three_lines(s).find(" 10000-3 "), std::string::npos) << tle::three_lines(s);
}

TEST(Checksum, DigitsCountTheirValueAndMinusOne) {
    std::string line = "1 00007U 00  0  0 24102.69298490  .00000000  00000-0  00000-0 0  000";
    tle::append_checksum(line);
    EXPECT_EQ(line.substr(68), "6\n");
    // Only the first 68 characters count.
    std::string longer = std::string(68, '0') + "999";
    tle::append_checksum(longer);
    EXPECT_EQ(longer.substr(71), "0\n");
}

TEST(FormCheck, EveryLineWrittenIsCheckedAgainstTheFormat) {
    tle::ElementSet s = prn_7();
    s.right_ascension_deg = 360.0;
    std::string lines = tle::three_lines(s);
    EXPECT_NE(lines.find(" 360.0000 "), std::string::npos);
    EXPECT_EQ(tle::three_lines_fault(lines), std::nullopt);

    // A value wider than its field, a negative catalogue number, a
    // designator out of form: the line is not what the format holds and is
    // caught, naming the field of the first column that breaks the form.
    struct Case { const char* what; void (*change)(tle::ElementSet&); const char* fault; };
    const Case cases[] = {
        {"wide angle", [](tle::ElementSet& e) { e.inclination_deg = 1000.0; }, "line 2, inclination (column 12)"},
        {"negative angle", [](tle::ElementSet& e) { e.mean_anomaly_deg = -1.0; }, "line 2, mean anomaly (column 45)"},
        {"huge inclination", [](tle::ElementSet& e) { e.inclination_deg = 1e40; }, "line 2, inclination (column 12)"},
        {"negative catalogue number", [](tle::ElementSet& e) { e.catalogue_number = -3; },
         "line 1, catalogue number (column 3)"},
        {"catalogue number beyond Z9999", [](tle::ElementSet& e) { e.catalogue_number = 340000; },
         "line 1, classification (column 8)"},
        {"eccentricity of 1", [](tle::ElementSet& e) { e.eccentricity = 0.99999995; },
         "line 2, eccentricity (column 34)"},
        {"negative zero eccentricity", [](tle::ElementSet& e) { e.eccentricity = -0.0; },
         "line 2, eccentricity (column 27)"},
        {"mean motion of 100", [](tle::ElementSet& e) { e.mean_motion_rev_per_day = 100.0; },
         "line 2, mean motion (column 55)"},
        {"epoch year outside 1957..2056", [](tle::ElementSet& e) { e.epoch_year = 2100; },
         "line 1, epoch day (column 24)"},
        {"designator too long", [](tle::ElementSet& e) { e.international_designator = "98765ABCD"; },
         "line 1, international designator (column 18)"},
        {"designator out of form", [](tle::ElementSet& e) { e.international_designator = "98765#"; },
         "line 1, international designator (column 15)"},
        {"drag term of 10", [](tle::ElementSet& e) { e.bstar_per_earth_radius = 1e10; }, "line 1, drag term (column 62)"},
    };
    for (const Case& k : cases) {
        tle::ElementSet e = prn_7();
        k.change(e);
        EXPECT_EQ(tle::three_lines_fault(tle::three_lines(e)).value_or("none"), k.fault) << k.what;
    }
    // A wrong checksum is caught too.
    std::string line2 = "2 00007  55.0747 330.0323 0051235  50.2222 218.5932  2.00565829 00007";
    EXPECT_TRUE(tle::element_line_valid(line2));
    line2.back() = '8';
    EXPECT_FALSE(tle::element_line_valid(line2));
}

TEST(Designator, CosparIdAndLineOneColumns) {
    EXPECT_EQ(tle::designator_of_cospar_id("2011-036A"), "11036A");
    EXPECT_EQ(tle::designator_of_cospar_id("2026-101AB"), "26101AB");
    EXPECT_EQ(tle::designator_of_cospar_id(""), "");
    EXPECT_EQ(tle::cospar_id_of_designator("98765B"), "1998-765B");
    EXPECT_EQ(tle::cospar_id_of_designator("11036A  "), "2011-036A");
    EXPECT_EQ(tle::cospar_id_of_designator("00  0  0"), "");
}

} // namespace
