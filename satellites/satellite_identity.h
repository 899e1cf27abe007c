// Who a satellite is: the catalogue number and international designator
// that its element set carries. A KELBRIN.XRF entry gives them, or the
// satellite table (identity_lookup.h); otherwise the PRN stands in as
// catalogue number.
#pragma once

#include "satellites/satellite_table.h"
#include "satellites/xref_file.h"
#include "time/time_scales.h"
#include "tle/element_set.h"

#include <optional>
#include <string>
#include <string_view>

namespace satellites {

struct SatelliteIdentity {
    long catalogue_number = 0;
    std::string cospar_id;        // "2011-036A"; empty when unknown
    char classification = 'U';
};

// The identity that a KELBRIN.XRF entry writes into line 1.
SatelliteIdentity xref_identity(const SatelliteXref& entry);

// Line 1's identification of a set (convert_values identifies it by its
// PRN). By a KELBRIN.XRF entry: its columns as they stand.
void identify_by_xref(tle::ElementSet& set, const SatelliteXref& entry);
// By an identity: its catalogue number, classification and COSPAR ID.
void identify(tle::ElementSet& set, const SatelliteIdentity& identity);

// The file of the satellite table that stands beside the running program:
// <prefix>/share/gps-almanac-tle/igs_satellite_metadata.snx for a program in
// <prefix>/bin; empty when the program's own path cannot be found.
std::string installed_satellite_table_path();

} // namespace satellites
