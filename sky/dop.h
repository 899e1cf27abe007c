// Dilution of precision by least squares over the satellites in view: the
// position in east/north/up and one receiver clock for each system present.
// TDOP is the clock of the first system present in the order of the
// systems (sky::system_index), and GDOP = sqrt(PDOP^2 + TDOP^2).
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace sky {

struct Dop {
    double gdop = 0, pdop = 0, hdop = 0, vdop = 0, tdop = 0;
};

struct LineOfSight {
    char system = 'G';
    std::array<double, 3> enu_km{};  // from the site to the satellite, any length
};

// Nothing when the geometry fixes no solution: fewer satellites than
// unknowns (three and one per system), or a singular geometry.
std::optional<Dop> dop_of(const std::vector<LineOfSight>& in_view);

} // namespace sky
