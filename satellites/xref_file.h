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
#include <string_view>
#include <vector>

namespace satellites {

struct SatelliteXref {
    std::int32_t catalogue_number = 0;  // 0: no entry
    std::string designator_text;        // columns 3-16 of the file's line
};

// Indexed by PRN; entry 0 is never filled.
using XrefTable = std::array<SatelliteXref, 40>;

// Clears the table and fills it from the file. A line that starts with a
// PRN 1..39 fills that PRN's entry only when its columns 3-16 read like
// " 12345U 98765B" (see designator_well_formed); a line of another form
// leaves the PRN without an entry, as a catalogue number of 0 does (a later
// line replaces an earlier one either way). Returns the numbers of the lines
// of another form. Lines that do not start with such a PRN, and a missing
// file, are passed over silently; a file that is not a regular file is
// passed over, and *note (when given) says so. A read that fails part-way
// puts its errno into *read_error (when given): the run must not go on with
// half a table.
std::vector<long> read_xref_file(XrefTable& table, const std::string& name = "KELBRIN.XRF",
                                 int* read_error = nullptr, std::string* note = nullptr);

// Columns 3-16 as line 1 of an element set takes them: a blank, five
// digits or an Alpha-5 letter and four digits (A0000 = 100000), the
// classification U, C or S, a blank, two digits of launch year,
// three of launch number and a letter or a blank for the piece.
bool designator_well_formed(std::string_view columns_3_to_16);

// What the user is told of a line of another form (a line number of
// read_xref_file's result).
std::string malformed_xref_line(long line_number);

// The entry of a PRN, when it has one (1..39 with a catalogue number not 0).
const SatelliteXref* find_xref(const XrefTable& table, int prn);

} // namespace satellites
