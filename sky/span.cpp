/*
 * Lays out row times over a span and, at each time, propagates every satellite. Those above the
 * limit are kept with their look, counted per system and used for the DOP. tracks gives every
 * look, whatever the limit.
 */
#include "sky/span.h"

#include <cmath>

namespace sky {

std::vector<UtcSeconds> row_times(UtcSeconds from, double span_s, double step_s) {
    std::vector<UtcSeconds> times;
    // A thousandth of a step absorbs the rounding of span / step.
    long long count = static_cast<long long>(std::floor(span_s / step_s + 1e-3));
    // E.g. a span of 3600 with a step of 60 gives 61 rows with both ends included, and a span of
    // 3630 still gives 61.
    for (long long i = 0; i <= count; ++i) times.push_back(from + static_cast<double>(i) * step_s);
    return times;
}

std::vector<Row> sky_rows(const std::vector<Satellite>& satellites, const Topocentre& site,
                          const Visibility& visibility, UtcSeconds from, double span_s, double step_s) {
    std::vector<Row> rows;
    std::vector<LineOfSight> lines;
    for (UtcSeconds t : row_times(from, span_s, step_s)) {
        Row row;
        row.time = t;
        lines.clear();
        // The sidereal angle is worked out once per row and shared by every satellite at that
        // time.
        double sidereal_angle = sidereal_angle_rad(t);
        Satellite::EarthTurn turn{std::cos(sidereal_angle), std::sin(sidereal_angle)};
        for (std::size_t i = 0; i < satellites.size(); ++i) {
            auto ecef = satellites[i].ecef_km_at(t, turn);
            if (!ecef) continue;
            Look look = site.look_at(*ecef);
            if (!visibility.visible(look)) continue;
            row.in_view.push_back({i, look});
            char system = satellites[i].id().system;
            int k = system_index(system);
            // A letter outside the sky's systems still counts as in view and enters the DOP, but
            // adds to no system count.
            if (k >= 0) ++row.per_system[static_cast<std::size_t>(k)];
            lines.push_back({system, look.enu_km});
        }
        // dop_of can give nothing, e.g. with fewer satellites than unknowns; the row then has no
        // DOP.
        row.dop = dop_of(lines);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::vector<std::optional<Look>>> tracks(const std::vector<Satellite>& satellites, const Topocentre& site,
                                                     UtcSeconds from, double span_s, double step_s) {
    std::vector<UtcSeconds> times = row_times(from, span_s, step_s);
    std::vector<std::vector<std::optional<Look>>> out(satellites.size());
    for (std::size_t i = 0; i < satellites.size(); ++i)
        for (UtcSeconds t : times) {
            auto ecef = satellites[i].ecef_km_at(t);
            out[i].push_back(ecef ? std::optional<Look>(site.look_at(*ecef)) : std::nullopt);
        }
    return out;
}

} // namespace sky
