#include "satellites/identities.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace satellites;

time_scale::Instant at(const char* sinex_time) {
    return time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(sinex_time_gps_seconds(sinex_time).value());
}

Identities with_table() {
    Identities identities;
    auto read = read_satellite_table_file(SATELLITE_TABLE_PATH);
    EXPECT_TRUE(std::holds_alternative<SatelliteTable>(read));
    if (auto* table = std::get_if<SatelliteTable>(&read)) identities.table = std::move(*table);
    return identities;
}

// A record the table does not know keeps its PRN, and the line says why:
// its SVN, or nobody holding the PRN on the record's day.
TEST(Identities, RecordsTheTableDoesNotKnowSayWhy) {
    Identities identities = with_table();
    ASSERT_TRUE(identities.table);
    const std::string& release = identities.table->release();
    time_scale::Instant t2016 = at("2016:062:60288");

    Identities::OfRecord by_svn = identities.of_record(3, t2016, 63);
    EXPECT_EQ(by_svn.found.from, FoundIdentity::From::table);
    EXPECT_EQ(by_svn.not_in_table, "");

    Identities::OfRecord unknown_svn = identities.of_record(3, t2016, 999);
    EXPECT_EQ(unknown_svn.found.from, FoundIdentity::From::none);
    EXPECT_EQ(unknown_svn.not_in_table, "SVN 999 of PRN 03 is not in the satellite table (" + release + "): it keeps its PRN");

    Identities::OfRecord not_held = identities.of_record(99, t2016, std::nullopt);
    EXPECT_EQ(not_held.not_in_table,
              "PRN 99 is not in the satellite table (" + release + ") on 2016-03-02: it keeps its PRN");

    // Without a table nothing is said: the record keeps its PRN as always.
    Identities without;
    Identities::OfRecord no_table = without.of_record(99, t2016, std::nullopt);
    EXPECT_EQ(no_table.found.missing, FoundIdentity::Missing::no_table);
    EXPECT_EQ(no_table.not_in_table, "");
}

// A broadcast satellite: KELBRIN.XRF's entry (GPS only), the table's
// holder, or the reason that names what was asked.
TEST(Identities, BroadcastSatellitesAndTheReasonForNone) {
    Identities identities = with_table();
    identities.xref[5] = {22222, " 22222S 98002B"};
    double t2016 = static_cast<double>(at("2016:062:60288") - time_scale::gps_epoch_instant);
    ASSERT_TRUE(identities.identity_of('G', 5, t2016));
    EXPECT_EQ(identities.identity_of('G', 5, t2016)->catalogue_number, 22222);
    EXPECT_TRUE(identities.identity_of('G', 2, t2016));
    EXPECT_FALSE(identities.identity_of('G', 99, t2016));
    EXPECT_EQ(identities.unknown_reason(), "no catalogue number: neither KELBRIN.XRF nor the satellite table (" +
                                               identities.table->release() + ") knows it");

    Identities without;
    without.xref = identities.xref;
    EXPECT_TRUE(without.identity_of('G', 5, t2016));
    EXPECT_FALSE(without.identity_of('G', 2, t2016));
    EXPECT_EQ(without.unknown_reason(),
              "no catalogue number: neither KELBRIN.XRF nor a satellite table (none read) knows it");
}

} // namespace
