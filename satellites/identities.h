// Who the satellites of a run are: the KELBRIN.XRF entries and, when one
// was read, the satellite table, asked through find_identity; and the texts
// that say why a satellite has no answer.
#pragma once

#include "satellites/identity_lookup.h"
#include "satellites/satellite_identity.h"
#include "satellites/satellite_table.h"
#include "satellites/xref_file.h"
#include "time/time_scales.h"

#include <cstdint>
#include <optional>
#include <string>

namespace satellites {

struct Identities {
    XrefTable xref{};
    std::optional<SatelliteTable> table;

    const SatelliteTable* table_read() const { return table ? &*table : nullptr; }

    // The identity of a satellite of broadcast ephemerides or an almanac
    // orbit (`gps_seconds` since 1980-01-06), when known.
    std::optional<SatelliteIdentity> identity_of(char system, int prn, double gps_seconds) const;
    // Why such a satellite without an identity gets no set.
    std::string unknown_reason() const;

    // A GPS almanac record's satellite at its epoch, by its SVN when the
    // record carries one; `not_in_table` is the line that says why a record
    // the table does not know keeps its PRN (empty otherwise).
    struct OfRecord {
        FoundIdentity found;
        std::string not_in_table;
    };
    OfRecord of_record(int prn, time_scale::Instant gps_instant, std::optional<std::int64_t> svn) const;
};

} // namespace satellites
