// Where a satellite stands as seen from a site: its east/north/up offset,
// azimuth (from north, clockwise), elevation and range.
#pragma once

#include "sky/site.h"

#include <array>

namespace sky {

struct Look {
    std::array<double, 3> enu_km{};  // east, north, up from the site
    double azimuth_deg = 0;          // [0, 360), north 0, east 90
    double elevation_deg = 0;        // -90..90
    double range_km = 0;
};

// The site's local frame, worked out once: its Earth-fixed position and the
// east, north and up unit vectors there (up along the ellipsoid's normal).
class Topocentre {
public:
    explicit Topocentre(const Site& site);
    const Site& site() const { return site_; }
    const std::array<double, 3>& ecef_km() const { return ecef_km_; }

    Look look_at(const std::array<double, 3>& target_ecef_km) const;

private:
    Site site_;
    std::array<double, 3> ecef_km_{};
    std::array<double, 3> east_{}, north_{}, up_{};
};

} // namespace sky
