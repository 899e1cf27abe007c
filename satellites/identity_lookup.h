// Who a satellite is, one answer for every source (almanac records,
// broadcast ephemerides, almanac orbits): a GPS satellite by its
// KELBRIN.XRF entry first; then the satellite table, by the SVN when the
// source gives one, else by the satellite that held the system's PRN at the
// instant. Without an answer, why there is none.
#pragma once

#include "satellites/satellite_identity.h"
#include "satellites/satellite_table.h"
#include "satellites/xref_file.h"

#include <cstdint>
#include <optional>

namespace satellites {

struct FoundIdentity {
    enum class From {
        xref,   // KELBRIN.XRF: `xref` is its entry, whose columns line 1 takes as they stand
        table,  // the satellite table
        none,   // `missing` says why
    };
    enum class Missing {
        none,
        no_table,          // no KELBRIN.XRF entry and no table read
        svn_not_in_table,  // the table knows no satellite of the SVN (or gives it no catalogue number)
        prn_not_held,      // nobody held the PRN at the instant (as far as the table knows)
    };
    From from = From::none;
    const SatelliteXref* xref = nullptr;
    std::optional<SatelliteIdentity> identity;
    Missing missing = Missing::none;
};

// `system` and `prn` as the source numbers the satellite (RINEX letters; a
// GPS almanac's QZSS PRNs 193..202 under 'G'); `gps_seconds` since
// 1980-01-06 on the GPS scale; `svn` a GPS satellite's SVN when the source
// carries it (SEM). `table` may be null: none was read.
FoundIdentity find_identity(const XrefTable& xref, const SatelliteTable* table, char system, int prn, double gps_seconds,
                            std::optional<std::int64_t> svn = std::nullopt);

} // namespace satellites
