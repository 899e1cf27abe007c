#include "satellites/identity_lookup.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace satellites;
using From = FoundIdentity::From;
using Missing = FoundIdentity::Missing;

double at(const char* sinex_time) { return sinex_time_gps_seconds(sinex_time).value(); }

// KELBRIN.XRF first (GPS only), then the table by SVN or by the PRN's
// holder at the instant, QZSS under its GPS almanac PRN too; and why
// there is no answer.
TEST(FindIdentity, XrefFirstThenTheTableBySvnOrHolder) {
    auto read = read_satellite_table_file(SATELLITE_TABLE_PATH);
    ASSERT_TRUE(std::holds_alternative<SatelliteTable>(read));
    const SatelliteTable& table = std::get<SatelliteTable>(read);
    XrefTable xref{};
    xref[1] = {11111, " 11111U 99001A"};
    xref[5] = {22222, " 22222S 98002B"};

    struct Case {
        const char* what;
        const SatelliteTable* table;
        char system;
        int prn;
        double gps_seconds;
        std::optional<std::int64_t> svn;
        From from;
        long catalogue_number;  // of the identity, when there is one
        Missing missing;
    };
    const double t2016 = at("2016:062:60288");
    const Case cases[] = {
        {"entry wins over the table", &table, 'G', 1, t2016, std::nullopt, From::xref, 11111, Missing::none},
        {"entry wins over the SVN", &table, 'G', 1, t2016, 63, From::xref, 11111, Missing::none},
        {"entry without a table", nullptr, 'G', 5, t2016, std::nullopt, From::xref, 22222, Missing::none},
        {"entries are GPS ones", &table, 'E', 5, at("2020:001:00000"), std::nullopt, From::table, -1, Missing::none},
        {"holder of the PRN", &table, 'G', 2, at("2024:352:00000"), std::nullopt, From::table, -1, Missing::none},
        {"by SVN", &table, 'G', 3, t2016, 63, From::table, 37753, Missing::none},
        {"unknown SVN", &table, 'G', 3, t2016, 999, From::none, 0, Missing::svn_not_in_table},
        {"QZSS by its almanac PRN", &table, 'G', 193, at("2019:034:00000"), std::nullopt, From::table, 37158,
         Missing::none},
        {"QZSS by its own PRN", &table, 'J', 1, at("2019:034:00000"), std::nullopt, From::table, 37158, Missing::none},
        {"nobody holds the PRN", &table, 'G', 99, t2016, std::nullopt, From::none, 0, Missing::prn_not_held},
        {"before QZS-1's launch", &table, 'G', 193, at("2010:253:00000"), std::nullopt, From::none, 0,
         Missing::prn_not_held},
        {"no table", nullptr, 'G', 3, t2016, std::nullopt, From::none, 0, Missing::no_table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FoundIdentity found = find_identity(xref, c.table, c.system, c.prn, c.gps_seconds, c.svn);
        EXPECT_EQ(found.from, c.from);
        EXPECT_EQ(found.missing, c.missing);
        EXPECT_EQ(found.identity.has_value(), c.from != From::none);
        EXPECT_EQ(found.xref != nullptr, c.from == From::xref);
        if (!found.identity) continue;
        if (c.catalogue_number > 0) {
            EXPECT_EQ(found.identity->catalogue_number, c.catalogue_number);
        } else {
            EXPECT_GT(found.identity->catalogue_number, 0);  // whoever held it
        }
    }
    // An entry gives its classification and designator.
    FoundIdentity five = find_identity(xref, &table, 'G', 5, t2016);
    ASSERT_TRUE(five.identity);
    EXPECT_EQ(five.identity->classification, 'S');
    EXPECT_EQ(five.identity->cospar_id, "1998-002B");
}

} // namespace
