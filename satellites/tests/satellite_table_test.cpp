#include "satellites/satellite_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace satellites {
namespace {

constexpr double day = 86400;

// Seconds since 1980-01-06 of a day of the year at 00:00:00.
double at(const char* sinex_time) { return sinex_time_gps_seconds(sinex_time).value(); }

std::variant<SatelliteTable, TableError> read_text(const std::string& text) {
    std::istringstream in(text);
    return read_satellite_table(in);
}

// A small table in the file's own layout; the test cases damage one line.
std::string table_text(const std::string& identifier_lines, const std::string& prn_lines) {
    return "%=SNX 2.02 DLR 26:035:25117 DLR 78:053:00000 00:000:00000 P 00000 0\r\n"
           "+FILE/REFERENCE\r\n"
           " DESCRIPTION        IGS satellite meta data of GNSS satellites, release 2404\r\n"
           "-FILE/REFERENCE\r\n"
           "+SATELLITE/IDENTIFIER\r\n"
           "*SVN_ COSPAR ID SatCat Block__________ Comment__________________________________\r\n" +
           identifier_lines +
           "-SATELLITE/IDENTIFIER\r\n"
           "+SATELLITE/PLANE\r\n"
           " G063 2011:197:00000 0000:000:00000 4 D2A    [PL01] March 1, 2023\r\n"
           "-SATELLITE/PLANE\r\n"
           "+SATELLITE/PRN\r\n"
           "*SVN_ Valid_From____ Valid_To______ PRN Comment_________________________________\r\n" +
           prn_lines + "-SATELLITE/PRN\r\n";
}

const std::string good_identifiers =
    " G063 2011-036A  37753 GPS-IIF         Launched 2011-07-16; NAVSTAR 66\r\n"
    " G049 2009-014A  34661 GPS-IIR-M       Launched 2009-03-24; NAVSTAR 63\r\n";
const std::string good_assignments =
    " G063 2011:197:00000 2024:103:00000 G01\r\n"
    " G049 2024:113:00000 0000:000:00000 G01\r\n";

TEST(SatelliteTable, ReadsTheBlocksByTheirColumns) {
    auto result = read_text(table_text(good_identifiers, good_assignments));
    ASSERT_TRUE(std::holds_alternative<SatelliteTable>(result)) << std::get<TableError>(result).message();
    const auto& table = std::get<SatelliteTable>(result);
    EXPECT_EQ(table.release(), "release 2404 of 2026-02-04");
    auto g063 = table.by_svn("G063");
    ASSERT_TRUE(g063);
    EXPECT_EQ(g063->cospar_id, "2011-036A");
    EXPECT_EQ(g063->catalogue_number, 37753);
    EXPECT_EQ(g063->block, "GPS-IIF");
    EXPECT_FALSE(table.by_svn("G001"));
    // The plane block holds a line of the same form: it is passed over.
    EXPECT_EQ(table.assignments().size(), 2u);
}

TEST(SatelliteTable, RefusesAMalformedLineWithItsNumberAndWhy) {
    // Lines 7 and 8 are the identifier lines, 15 and 16 the PRN lines.
    struct Case {
        const char* name;
        std::string text;
        long line;
        std::string reason;  // a part of the message
    };
    const std::string g049 = " G049 2024:113:00000 0000:000:00000 G01\r\n";
    const std::string g063 = " G063 2011-036A  37753 GPS-IIF\r\n";
    const std::string whole = table_text(good_identifiers, good_assignments);
    auto cut_before = [](const std::string& text, const char* line) { return text.substr(0, text.find(line)); };
    const Case cases[] = {
        {"svn", table_text(" GX63 2011-036A  37753 GPS-IIF\r\n", good_assignments), 7, "SVN"},
        {"cospar", table_text(" G063 2011-36A   37753 GPS-IIF\r\n", good_assignments), 7, "COSPAR ID"},
        {"catalogue", table_text(" G063 2011-036A  377S3 GPS-IIF\r\n", good_assignments), 7, "catalogue number"},
        {"identifier short", table_text(" G063 2011-036A  377\r\n", good_assignments), 7, "shorter"},
        {"identifier shifted", table_text(" G063 2011-036A 37753  GPS-IIF\r\n", good_assignments), 7, "columns"},
        {"svn twice", table_text(g063 + g063, good_assignments), 8, "G063 is listed twice"},
        {"prn short", table_text(good_identifiers, " G063 2011:197:00000 2024:103:00000\r\n" + g049), 15, "shorter"},
        {"valid from", table_text(good_identifiers, " G063 2011:19:000000 2024:103:00000 G01\r\n" + g049), 15,
         "valid-from"},
        {"valid from open", table_text(good_identifiers, " G063 0000:000:00000 2024:103:00000 G01\r\n" + g049), 15,
         "valid-from"},
        {"day 366 of 2023", table_text(good_identifiers, " G063 2011:197:00000 2023:366:00000 G01\r\n" + g049), 15,
         "valid-to"},
        {"second 86401", table_text(good_identifiers, " G063 2011:197:86401 2024:103:00000 G01\r\n" + g049), 15,
         "valid-from"},
        {"to before from", table_text(good_identifiers, " G063 2011:197:00000 2011:196:00000 G01\r\n" + g049), 15,
         "not after"},
        {"prn", table_text(good_identifiers, " G063 2011:197:00000 2024:103:00000 G1 \r\n" + g049), 15, "PRN"},
        {"long line", table_text(good_identifiers, std::string(5000, ' ') + "\r\n" + g049), 15, "longer than 4096"},
        {"block not ended", cut_before(whole, "-SATELLITE/PRN"), 16, "ends inside"},
        {"no prn block", cut_before(whole, "+SATELLITE/PRN"), 0, "no SATELLITE/PRN"},
        {"no identifier block", "+SATELLITE/PRN\n" + good_assignments + "-SATELLITE/PRN\n", 0,
         "no SATELLITE/IDENTIFIER"},
        {"stray end", table_text(good_identifiers, good_assignments) + "-SATELLITE/PRN\r\n", 18, "not open"},
    };
    for (const Case& c : cases) {
        auto result = read_text(c.text);
        ASSERT_TRUE(std::holds_alternative<TableError>(result)) << c.name;
        const auto& error = std::get<TableError>(result);
        EXPECT_EQ(error.line, c.line) << c.name << ": " << error.message();
        EXPECT_NE(error.message().find(c.reason), std::string::npos) << c.name << ": " << error.message();
    }
}

TEST(SatelliteTable, PassesOverLongLinesOutsideItsBlocks) {
    std::string text = table_text(good_identifiers, good_assignments);
    text.insert(text.find("+SATELLITE/PLANE"), "* " + std::string(5000, '-') + "\r\n");
    text.insert(text.find("-SATELLITE/PLANE"), std::string(5000, 'x') + "\r\n");
    auto result = read_text(text);
    ASSERT_TRUE(std::holds_alternative<SatelliteTable>(result)) << std::get<TableError>(result).message();
}

TEST(SatelliteTable, FileThatCannotBeReadNamesTheSystemsReason) {
    auto result = read_satellite_table_file("/nonexistent/table.snx");
    ASSERT_TRUE(std::holds_alternative<TableError>(result));
    EXPECT_EQ(std::get<TableError>(result).message(), "/nonexistent/table.snx: No such file or directory");
}

TEST(SinexTime, SecondsSinceTheGpsEpoch) {
    EXPECT_EQ(at("1980:006:00000"), 0);
    EXPECT_EQ(at("1980:007:00001"), day + 1);
    EXPECT_EQ(at("1981:001:00000"), (366 - 5) * day);  // 1980 was a leap year
    EXPECT_EQ(at("2024:366:86400"), at("2025:001:00000"));
    EXPECT_TRUE(std::isinf(at("0000:000:00000")));
    for (const char* bad : {"2023:366:00000", "2024:000:00000", "2024:001:86401", "24:001:00000", "2024-001-00000",
                            "2024:001:0000 ", ""})
        EXPECT_FALSE(sinex_time_gps_seconds(bad)) << bad;
}

TEST(SystemPrn, AlmanacPrnsOfGpsAndQzss) {
    struct Case {
        int almanac_prn;
        char system;
        int prn;
    };
    for (Case c : {Case{1, 'G', 1}, {32, 'G', 32}, {63, 'G', 63}, {193, 'J', 1}, {202, 'J', 10}}) {
        auto found = system_prn_of_almanac(c.almanac_prn);
        ASSERT_TRUE(found) << c.almanac_prn;
        EXPECT_EQ(found->system, c.system);
        EXPECT_EQ(found->prn, c.prn);
    }
    for (int other : {0, 64, 192, 203, -1}) EXPECT_FALSE(system_prn_of_almanac(other)) << other;
}

class BundledTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto result = read_satellite_table_file(SATELLITE_TABLE_PATH);
        ASSERT_TRUE(std::holds_alternative<SatelliteTable>(result)) << std::get<TableError>(result).message();
        table_ = new SatelliteTable(std::get<SatelliteTable>(std::move(result)));
    }
    static void TearDownTestSuite() { delete table_; }
    static const SatelliteTable* table_;
};
const SatelliteTable* BundledTable::table_ = nullptr;

TEST_F(BundledTable, KnowsItsRelease) {
    EXPECT_EQ(table_->release(), "release 2404 of 2026-02-04");
    EXPECT_GT(table_->satellite_count(), 290u);
    EXPECT_GT(table_->assignments().size(), 370u);
}

// PRN 01 has been SVN 63 (until 2024:103), nobody, SVN 49 (2024:113 to
// 2024:352) and SVN 80 since: each change on both sides.
TEST_F(BundledTable, HolderOfAPrnOnBothSidesOfItsChanges) {
    struct Case {
        double t;
        const char* svn;  // nullptr: nobody
        long catalogue_number;
    };
    const Case cases[] = {
        {at("2016:062:60288"), "G063", 37753},
        {at("2024:103:00000") - 1, "G063", 37753},
        {at("2024:103:00000"), nullptr, 0},
        {at("2024:113:00000") - 1, nullptr, 0},
        {at("2024:113:00000"), "G049", 34661},
        {at("2024:352:00000") - 1, "G049", 34661},
        {at("2024:352:00000"), "G080", 62339},
        {at("2099:001:00000"), "G080", 62339},
    };
    for (const Case& c : cases) {
        auto holder = table_->holder_of('G', 1, c.t);
        if (!c.svn) {
            EXPECT_FALSE(holder) << c.t << " " << holder->svn;
            continue;
        }
        ASSERT_TRUE(holder) << c.svn;
        EXPECT_EQ(holder->svn, c.svn);
        EXPECT_EQ(holder->catalogue_number, c.catalogue_number);
    }
    EXPECT_EQ(table_->holder_of('G', 1, at("2024:352:00000"))->cospar_id, "2024-242A");
}

TEST_F(BundledTable, OtherSystemsByTheirLetter) {
    auto j01 = table_->holder_of('J', 1, at("2019:034:00000"));
    ASSERT_TRUE(j01);
    EXPECT_EQ(j01->svn, "J001");
    EXPECT_EQ(j01->catalogue_number, 37158);
    EXPECT_FALSE(table_->holder_of('J', 1, at("2010:253:00000")));  // before QZS-1's launch
    EXPECT_FALSE(table_->holder_of('G', 99, at("2020:001:00000")));
    auto e = table_->holder_of('E', 1, at("2020:001:00000"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->svn.substr(0, 1), "E");
    // NavIC: IRNSS-1B (GEO) and IRNSS-1E (IGSO) at the Orekit example's date.
    auto i02 = table_->holder_of('I', 2, at("2019:300:00000"));
    ASSERT_TRUE(i02);
    EXPECT_EQ(i02->catalogue_number, 39635);
    EXPECT_EQ(i02->cospar_id, "2014-017A");
    auto i05 = table_->holder_of('I', 5, at("2019:300:00000"));
    ASSERT_TRUE(i05);
    EXPECT_EQ(i05->catalogue_number, 41241);
}

} // namespace
} // namespace satellites
