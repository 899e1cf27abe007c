// KELBRIN.XRF: the optional cross-reference file that gives satellites, by
// PRN, their catalogue number and the identification text of line 1.
//
// A line holds the PRN in columns 1-2 and in columns 3-16 the 14 characters
// that stand in columns 2-15 of line 1, catalogue number first:
//     05 12345U 99001A   comment
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelbrin {

struct SatelliteXref {
    std::int32_t catalogue_number = 0;  // 0: no entry
    std::string designator_text;        // columns 3-16 of the file's line
};

// Indexed by PRN; entry 0 is never filled.
using XrefTable = std::array<SatelliteXref, 40>;

// Clears the table and fills it from the file; a missing file or an unusable
// line leaves entries empty, silently.
void read_xref_file(XrefTable& table, const std::string& name = "KELBRIN.XRF");

// The entry of a PRN, when it has one (1..39 with a catalogue number not 0).
const SatelliteXref* find_xref(const XrefTable& table, int prn);

} // namespace kelbrin
