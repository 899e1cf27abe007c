// What the site can see: an elevation mask, and a horizon of obstructions
// given as (azimuth, elevation) points, joined by straight lines in azimuth
// all the way round.
#pragma once

#include "sky/look.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sky {

struct HorizonPoint {
    double azimuth_deg = 0;
    double elevation_deg = 0;
};

class Horizon {
public:
    Horizon() = default;
    explicit Horizon(std::vector<HorizonPoint> points);  // any order; azimuths taken modulo 360

    bool empty() const { return points_.empty(); }
    const std::vector<HorizonPoint>& points() const { return points_; }  // by azimuth, [0, 360)

    // The obstruction's elevation at an azimuth: linear between the
    // neighbouring points, across north too; 0 with no points, the one
    // point's elevation everywhere with one.
    double elevation_at(double azimuth_deg) const;

private:
    std::vector<HorizonPoint> points_;
};

// A horizon file's line that is not "azimuth elevation" (two numbers,
// azimuth 0..360, elevation -90..90); blank lines and lines from "#" on
// are passed over.
struct HorizonError {
    int line = 0;
    std::string text;
    std::string reason;
};
std::variant<Horizon, HorizonError> read_horizon(std::string_view text);

struct Visibility {
    double mask_deg = 10;
    Horizon horizon;

    // The lowest elevation seen at an azimuth: the mask or the horizon,
    // whichever is higher.
    double limit_deg(double azimuth_deg) const;
    // How far above its limit a look stands (negative below).
    double margin_deg(const Look& look) const { return look.elevation_deg - limit_deg(look.azimuth_deg); }
    bool visible(const Look& look) const { return margin_deg(look) >= 0; }
};

} // namespace sky
