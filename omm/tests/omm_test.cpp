#include "omm/fields.h"
#include "omm/writers.h"

#include <gtest/gtest.h>

namespace omm {
namespace {

TEST(OmmFields, EpochInUtcToTheMicrosecond) {
    struct Case {
        int year;
        double day;
        const char* text;
    };
    for (Case c : {Case{2016, 1.0, "2016-01-01T00:00:00.000000"},
                   {2016, 60.5, "2016-02-29T12:00:00.000000"},          // a leap year
                   {2015, 60.5, "2015-03-01T12:00:00.000000"},
                   {2016, 62.69758101851852, "2016-03-02T16:44:31.000000"},
                   {2016, 366.9999999999995, "2017-01-01T00:00:00.000000"},  // rounds into the next year
                   {2016, 366.99999999999, "2016-12-31T23:59:59.999999"},
                   {2021, 57.83125, "2021-02-26T19:57:00.000000"},
                   {2021, 57.8312500012, "2021-02-26T19:57:00.000104"}})
        EXPECT_EQ(epoch_text(c.year, c.day), c.text) << c.year << " " << c.day;
}

TEST(OmmFields, NumbersReadBackExactlyWithoutExponent) {
    EXPECT_EQ(number_text(2.00565829), "2.00565829");
    EXPECT_EQ(number_text(0.0000123), "0.0000123");
    EXPECT_EQ(number_text(-0.0), "0");
    EXPECT_EQ(number_text(1e-10), "0.0000000001");
    double fitted = 55.123456789012345;
    EXPECT_EQ(std::stod(number_text(fitted)), fitted);
}

TEST(OmmForms, ChosenByTheFileNamesExtension) {
    struct Case {
        const char* name;
        Form form;
    };
    for (Case c : {Case{"gps.xml", Form::xml}, {"GPS.XML", Form::xml}, {"a/b.csv", Form::csv}, {"x.Json", Form::json},
                   {"gps.kvn", Form::kvn}, {"gps.omm", Form::kvn}, {"xml", Form::kvn}, {"gps.xml.txt", Form::kvn}})
        EXPECT_EQ(form_of_file_name(c.name), c.form) << c.name;
}

TEST(OmmForms, TextFieldsAreQuotedForEachForm) {
    tle::ElementSet set;
    set.name = "A \"B\", <C> & D";
    set.epoch_year = 2020;
    set.epoch_day = 1;
    std::vector<tle::ElementSet> sets{set};
    std::string csv = csv_text(sets);
    EXPECT_NE(csv.find("\r\n\"A \"\"B\"\", <C> & D\",,2020-01-01T00:00:00.000000,0,"), std::string::npos) << csv;
    EXPECT_NE(json_text(sets).find("\"OBJECT_NAME\": \"A \\\"B\\\", <C> & D\""), std::string::npos);
    EXPECT_NE(xml_text(sets, {}).find("<OBJECT_NAME>A &quot;B&quot;, &lt;C&gt; &amp; D</OBJECT_NAME>"),
              std::string::npos);
    EXPECT_NE(kvn_text(sets, {}).find("\nOBJECT_ID =\n"), std::string::npos);
}

// The OBJECT_ID is the COSPAR ID of line 1's designator, empty for the
// designator of a set known only by its PRN.
TEST(OmmFields, ObjectIdFromTheDesignator) {
    tle::ElementSet set;
    set.epoch_year = 2020;
    set.epoch_day = 1;
    for (auto [designator, id] : {std::pair{"11036A", "2011-036A"}, {"98765B", "1998-765B"}, {"00  0  0", ""}}) {
        set.international_designator = designator;
        EXPECT_EQ(field_text(catalogue_fields(set), "OBJECT_ID"), id) << designator;
    }
}

} // namespace
} // namespace omm
