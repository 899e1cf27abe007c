#include "sky/dop.h"

#include "sky/satellite.h"

#include <Eigen/Dense>

#include <cmath>

namespace sky {

std::optional<Dop> dop_of(const std::vector<LineOfSight>& in_view) {
    // Clock columns in the order of the systems, for the systems present.
    std::array<int, system_count> clock_column;
    clock_column.fill(-1);
    int unknowns = 3;
    for (std::size_t k = 0; k < system_count; ++k)
        for (const LineOfSight& s : in_view)
            if (system_index(s.system) == static_cast<int>(k)) {
                clock_column[k] = unknowns++;
                break;
            }
    if (static_cast<int>(in_view.size()) < unknowns || unknowns == 3) return std::nullopt;

    // The normal matrix H^T H of the design matrix whose rows are the
    // negated unit line of sight and a one in the satellite's clock column.
    Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(unknowns, unknowns);
    for (const LineOfSight& s : in_view) {
        int k = system_index(s.system);
        int clock = k < 0 ? -1 : clock_column[static_cast<std::size_t>(k)];
        if (clock < 0) continue;
        double length = std::sqrt(s.enu_km[0] * s.enu_km[0] + s.enu_km[1] * s.enu_km[1] + s.enu_km[2] * s.enu_km[2]);
        double row[3] = {-s.enu_km[0] / length, -s.enu_km[1] / length, -s.enu_km[2] / length};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) normal(a, b) += row[a] * row[b];
            normal(a, clock) += row[a];
            normal(clock, a) += row[a];
        }
        normal(clock, clock) += 1.0;
    }
    Eigen::FullPivLU<Eigen::MatrixXd> lu(normal);
    if (!lu.isInvertible()) return std::nullopt;
    Eigen::MatrixXd q = lu.inverse();
    int first_clock = 3;  // the lowest column is the first system present
    Dop dop;
    dop.hdop = std::sqrt(q(0, 0) + q(1, 1));
    dop.vdop = std::sqrt(q(2, 2));
    dop.pdop = std::sqrt(q(0, 0) + q(1, 1) + q(2, 2));
    dop.tdop = std::sqrt(q(first_clock, first_clock));
    dop.gdop = std::sqrt(dop.pdop * dop.pdop + dop.tdop * dop.tdop);
    return dop;
}

} // namespace sky
