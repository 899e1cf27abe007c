#include "satellites/identity_lookup.h"

#include <cstdio>

namespace satellites {
namespace {

FoundIdentity from_table(const std::optional<Satellite>& satellite, FoundIdentity::Missing otherwise) {
    FoundIdentity found;
    if (satellite && satellite->catalogue_number > 0) {
        found.from = FoundIdentity::From::table;
        found.identity = SatelliteIdentity{satellite->catalogue_number, satellite->cospar_id, 'U'};
    } else {
        found.missing = otherwise;
    }
    return found;
}

} // namespace

FoundIdentity find_identity(const XrefTable& xref, const SatelliteTable* table, char system, int prn, double gps_seconds,
                            std::optional<std::int64_t> svn) {
    if (system == 'G')
        if (const SatelliteXref* entry = find_xref(xref, prn))
            return {FoundIdentity::From::xref, entry, xref_identity(*entry), FoundIdentity::Missing::none};
    if (!table) return {FoundIdentity::From::none, nullptr, std::nullopt, FoundIdentity::Missing::no_table};
    if (svn) {
        // The table names a GPS satellite "G" and its SVN in three digits.
        char name[24];
        std::snprintf(name, sizeof name, "G%03lld", static_cast<long long>(*svn));
        return from_table(table->by_svn(name), FoundIdentity::Missing::svn_not_in_table);
    }
    // A GPS almanac numbers the QZSS satellites 193..202 (system_prn_of_almanac).
    if (system == 'G')
        if (auto system_prn = system_prn_of_almanac(prn)) {
            system = system_prn->system;
            prn = system_prn->prn;
        }
    return from_table(table->holder_of(system, prn, gps_seconds), FoundIdentity::Missing::prn_not_held);
}

} // namespace satellites
