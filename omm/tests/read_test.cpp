#include "omm/read.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<tle::ElementSet> two_sets() {
    tle::ElementSet a;
    a.name = "GPS PRN=05";
    a.catalogue_number = 35752;
    a.international_designator = "09043A";
    a.epoch_year = 2026;
    a.epoch_day = 347.1875123456789;
    a.inclination_deg = 54.987654321;
    a.right_ascension_deg = 123.456789012;
    a.eccentricity = 0.0054321;
    a.argument_of_perigee_deg = 44.4;
    a.mean_anomaly_deg = 300.123456789;
    a.mean_motion_rev_per_day = 2.00561234567;
    a.bstar_per_earth_radius = -1.5e-5;
    a.element_set_number = 999;
    a.revolution_number = 1234;
    tle::ElementSet b = a;
    b.name = "GAL PRN=21, \"odd\" <name> & more";
    b.catalogue_number = 240123;
    b.international_designator = "";
    b.epoch_day = 1.0;
    b.mean_motion_dot_rev_per_day2 = 1e-7;
    return {a, b};
}

TEST(ReadOmm, EveryFormTheWritersWriteReadsBackToTheSameSets) {
    std::vector<tle::ElementSet> sets = two_sets();
    omm::Origin origin{"gps-almanac-tle", "2026-12-13T04:30:00", ""};
    for (omm::Form form : {omm::Form::kvn, omm::Form::xml, omm::Form::csv, omm::Form::json}) {
        std::string text = omm::file_text(form, sets, origin);
        EXPECT_EQ(omm::form_of_text(text), form);
        auto read = omm::read_omm(text);
        ASSERT_TRUE(std::holds_alternative<std::vector<tle::ElementSet>>(read))
            << std::get<omm::OmmReadError>(read).text() << "\n" << text;
        const auto& back = std::get<std::vector<tle::ElementSet>>(read);
        ASSERT_EQ(back.size(), sets.size());
        for (std::size_t i = 0; i < sets.size(); ++i) {
            EXPECT_EQ(back[i].name, sets[i].name);
            EXPECT_EQ(back[i].catalogue_number, sets[i].catalogue_number);
            EXPECT_EQ(back[i].international_designator, sets[i].international_designator);
            EXPECT_EQ(back[i].epoch_year, sets[i].epoch_year);
            EXPECT_NEAR(back[i].epoch_day, sets[i].epoch_day, 1e-6 / 86400);  // to the microsecond
            EXPECT_EQ(back[i].inclination_deg, sets[i].inclination_deg);
            EXPECT_EQ(back[i].right_ascension_deg, sets[i].right_ascension_deg);
            EXPECT_EQ(back[i].eccentricity, sets[i].eccentricity);
            EXPECT_EQ(back[i].argument_of_perigee_deg, sets[i].argument_of_perigee_deg);
            EXPECT_EQ(back[i].mean_anomaly_deg, sets[i].mean_anomaly_deg);
            EXPECT_EQ(back[i].mean_motion_rev_per_day, sets[i].mean_motion_rev_per_day);
            EXPECT_EQ(back[i].bstar_per_earth_radius, sets[i].bstar_per_earth_radius);
            EXPECT_EQ(back[i].mean_motion_dot_rev_per_day2, sets[i].mean_motion_dot_rev_per_day2);
            EXPECT_EQ(back[i].element_set_number, sets[i].element_set_number);
            EXPECT_EQ(back[i].revolution_number, sets[i].revolution_number);
        }
    }
}

TEST(ReadOmm, AHeaderCommentOpensEachKvnAndXmlHeaderAndReadsBack) {
    std::vector<tle::ElementSet> sets = two_sets();
    omm::Origin origin{"gps-almanac-tle", "2026-12-13T04:30:00", "fitted sets made for 7 days & more"};
    std::string kvn = omm::file_text(omm::Form::kvn, sets, origin);
    std::string xml = omm::file_text(omm::Form::xml, sets, origin);
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(kvn, "CCSDS_OMM_VERS = 3.0\nCOMMENT fitted sets made for 7 days & more\nCREATION_DATE"), 2u) << kvn;
    EXPECT_EQ(count(xml, "<header>\n      <COMMENT>fitted sets made for 7 days &amp; more</COMMENT>\n"), 2u) << xml;
    for (const std::string& text : {kvn, xml}) {
        auto read = omm::read_omm(text);
        ASSERT_TRUE(std::holds_alternative<std::vector<tle::ElementSet>>(read)) << text;
        EXPECT_EQ(std::get<std::vector<tle::ElementSet>>(read).size(), 2u);
    }
    // Without one, no line for it.
    EXPECT_EQ(count(omm::file_text(omm::Form::kvn, sets, {"gps-almanac-tle", "2026-12-13T04:30:00", ""}), "COMMENT"), 0u);
}

TEST(ReadOmm, AMessageWithoutAnElementOrWithABadEpochIsNamed) {
    std::vector<tle::ElementSet> sets = two_sets();
    std::string kvn = omm::kvn_text(sets, {});
    std::string missing = kvn;
    auto at = missing.rfind("INCLINATION");
    missing.erase(at, missing.find('\n', at) + 1 - at);
    auto read = omm::read_omm(missing);
    ASSERT_TRUE(std::holds_alternative<omm::OmmReadError>(read));
    EXPECT_EQ(std::get<omm::OmmReadError>(read).text(), "message 2: INCLINATION is missing");

    std::string json = omm::json_text(sets);
    json.replace(json.find("2026-12-13"), 10, "2026-13-13");
    read = omm::read_omm(json);
    ASSERT_TRUE(std::holds_alternative<omm::OmmReadError>(read));
    EXPECT_EQ(std::get<omm::OmmReadError>(read).message, 1);

    EXPECT_FALSE(omm::form_of_text("GPS PRN=05\n1 00005U ...\n"));
    EXPECT_TRUE(std::holds_alternative<omm::OmmReadError>(omm::read_omm("[\n  {\"EPOCH\": }\n]\n")));
}

} // namespace
