#include "sem/sem_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace {

using sem::Field;

TEST(SemNumbers, OnlyANumberWithBlanksAroundIt) {
    struct WholeCase { std::string_view text; std::optional<std::int64_t> value; };
    const WholeCase wholes[] = {
        {"1", 1}, {" 63 ", 63}, {"\t011", 11}, {"+5", 5}, {"-3", -3},
        {"", std::nullopt}, {"-", std::nullopt}, {"01x", std::nullopt}, {"1 2", std::nullopt},
        {"1.0", std::nullopt}, {"--1", std::nullopt}, {"+-1", std::nullopt}, {"++1", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const WholeCase& c : wholes) EXPECT_EQ(sem::whole_number(c.text), c.value) << '"' << c.text << '"';

    struct RealCase { std::string_view text; std::optional<double> value; };
    const RealCase reals[] = {
        {" 5.10072708129883E-03", 5.10072708129883E-03}, {"-2.48837750405073E-09 ", -2.48837750405073E-09},
        {"5153.6", 5153.6}, {"1.", 1.0}, {".5", 0.5}, {"+7e2", 700.0}, {"3", 3.0},
        {"0,0051", std::nullopt}, {"1.0x", std::nullopt}, {"1.0 2.0", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"0x1p3", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt},
        {".", std::nullopt}, {"", std::nullopt}, {"-.e1", std::nullopt}, {"1e999", std::nullopt},
        {"+-1.0", std::nullopt}, {"1.0e+-3", std::nullopt},
    };
    for (const RealCase& c : reals) EXPECT_EQ(sem::real_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(SemHeader, RecognisedByItsTwoLines) {
    struct Case { std::string_view head; bool sem; };
    const Case cases[] = {
        {"31  CURRENT.ALM\n 862 319488\n\n1\n", true},
        {"31 CURRENT.ALM\r\n862 319488\r\n", true},
        {"32\n1886 61440", true},  // no title, no line feed: the whole file is the head
        {"******** Week 862 almanac for PRN-01 ********\nID:                         01\n", false},
        {"ID:  01\nHealth: 000\n", false},
        {"0 CURRENT.ALM\n862 319488\n", false},    // no records announced
        {"31 CURRENT.ALM\n862 319488 7\n", false}, // a third number
        {"31 CURRENT.ALM\n862 319488.5\n", false},
        {"31 CURRENT.ALM\n862\n", false},
        {"31 CURRENT.ALM\n", false},
        {"31 CURRENT.ALM\x1A\n862 319488\n", false},  // the Ctrl-Z ends the file first
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sem::looks_like_sem(c.head), c.sem) << c.head;

    auto header = sem::read_header("31  CURRENT.ALM ", " 862 319488");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->record_count, 31);
    EXPECT_EQ(header->title, "CURRENT.ALM");
    EXPECT_EQ(header->week, 862);
    EXPECT_EQ(header->time_of_applicability, 319488.0);
    EXPECT_EQ(header->week_text, "862");
    EXPECT_EQ(header->time_of_applicability_text, "319488");
}

// PRN 03 of the week 862 almanac (tests/data/sem/orekit_current_w862.al3).
constexpr std::array<std::string_view, sem::record_line_count> prn_03 = {
    "3",
    "69",
    "0",
    " 2.60829925537109E-04  5.45310974121094E-03 -2.52475729212165E-09",
    " 5.15369775390625E+03  1.22535228729248E-01 -9.72198724746704E-01",
    "-7.70606279373169E-01 -3.14712524414062E-05 -3.63797880709171E-12",
    "0",
    "11",
};

TEST(SemRecord, FieldsComeFromTheirPlaces) {
    sem::Record record;
    ASSERT_EQ(sem::parse_record(sem::split_record(prn_03), record), std::nullopt);
    EXPECT_EQ(record.prn, 3);
    EXPECT_EQ(record.svn, 69);
    EXPECT_EQ(record.ura, 0);
    EXPECT_EQ(record.eccentricity, 2.60829925537109E-04);
    EXPECT_EQ(record.inclination_offset, 5.45310974121094E-03);
    EXPECT_EQ(record.rate_of_right_ascension, -2.52475729212165E-09);
    EXPECT_EQ(record.sqrt_a, 5.15369775390625E+03);
    EXPECT_EQ(record.right_ascension, 1.22535228729248E-01);
    EXPECT_EQ(record.argument_of_perigee, -9.72198724746704E-01);
    EXPECT_EQ(record.mean_anomaly, -7.70606279373169E-01);
    EXPECT_EQ(record.clock_bias, -3.14712524414062E-05);
    EXPECT_EQ(record.clock_drift, -3.63797880709171E-12);
    EXPECT_EQ(record.health, 0);
    EXPECT_EQ(record.configuration, 11);
}

TEST(SemRecord, TheFirstBadNumberIsNamed) {
    struct Case { std::size_t line; std::string_view text; Field bad; };
    const Case cases[] = {
        {0, "03x", Field::prn},
        {1, "", Field::svn},
        {3, " 2.6E-04  5.45E-03", Field::rate_of_right_ascension},                 // a value missing
        {3, " 2,6E-04  5.45E-03 -2.5E-09", Field::eccentricity},                   // decimal comma
        {4, " 5.15E+03  1.2E-01 -9.7E-01 7", Field::argument_of_perigee},           // something after the last
        {4, " 5.15E+03  1.2E-01x -9.7E-01", Field::right_ascension},
        {6, "0 63", Field::health},
        {7, "eleven", Field::configuration},
    };
    for (const Case& c : cases) {
        auto lines = prn_03;
        lines[c.line] = c.text;
        sem::Record record;
        EXPECT_EQ(sem::parse_record(sem::split_record(lines), record), c.bad) << c.text;
    }
    // Blanks and tabs around the values are no fault.
    auto lines = prn_03;
    lines[5] = "\t-7.7E-01\t-3.1E-05  -3.6E-12 \t";
    lines[7] = " 11 ";
    sem::Record record;
    EXPECT_EQ(sem::parse_record(sem::split_record(lines), record), std::nullopt);
    EXPECT_EQ(record.clock_drift, -3.6E-12);
    EXPECT_EQ(record.configuration, 11);
}

} // namespace
