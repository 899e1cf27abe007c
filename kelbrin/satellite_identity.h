// Who a satellite of a navigation file is: the catalogue number and
// international designator that line 1 of its element set carries.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelbrin {

struct SatelliteIdentity {
    std::int32_t catalogue_number = 0;
    std::string designator_text;  // columns 2-15 of line 1: " 37753U 11036A "
};

// The satellite that held a system's PRN (RINEX letter and number) at a GPS
// time, when known.
using IdentityLookup = std::function<std::optional<SatelliteIdentity>(char system, int prn, double gps_seconds)>;

// Columns 2-15 of line 1 for a catalogue number and a COSPAR ID such as
// "2011-036A"; nothing when they do not fit the five digits and the
// one-letter piece of the line.
std::optional<std::string> designator_text(std::int32_t catalogue_number, const std::string& cospar_id);

} // namespace kelbrin
