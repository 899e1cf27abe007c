/*
 * Builds a site's east/north/up frame once from its geodetic latitude and longitude. Each
 * Earth-fixed target is then turned into an offset in that frame, and from it the range, elevation
 * and azimuth are derived.
 */
#include "sky/look.h"

#include <cmath>
#include <numbers>

namespace sky {
namespace {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

Topocentre::Topocentre(const Site& site) : site_(site), ecef_km_(ecef_km_of_site(site)) {
    double phi = site.latitude_deg / degrees_per_radian;
    double lambda = site.longitude_deg / degrees_per_radian;
    double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    // Up uses the geodetic latitude, so it follows the ellipsoid's normal, and east has no z part.
    east_ = {-sl, cl, 0.0};
    north_ = {-sp * cl, -sp * sl, cp};
    up_ = {cp * cl, cp * sl, sp};
}

Look Topocentre::look_at(const std::array<double, 3>& target) const {
    std::array<double, 3> d{target[0] - ecef_km_[0], target[1] - ecef_km_[1], target[2] - ecef_km_[2]};
    Look look;
    look.enu_km = {dot(d, east_), dot(d, north_), dot(d, up_)};
    look.range_km = std::sqrt(dot(d, d));
    double horizontal = std::hypot(look.enu_km[0], look.enu_km[1]);
    look.elevation_deg = std::atan2(look.enu_km[2], horizontal) * degrees_per_radian;
    // atan2(east, north) measures from north toward east, e.g. an offset of (1, 0) gives 90.
    double azimuth = std::atan2(look.enu_km[0], look.enu_km[1]) * degrees_per_radian;
    if (azimuth < 0) azimuth += 360.0;
    // A tiny negative angle plus 360 can round to 360, so it is folded to 0 to keep the range [0,
    // 360).
    if (azimuth >= 360.0) azimuth -= 360.0;
    look.azimuth_deg = azimuth;
    return look;
}

} // namespace sky
