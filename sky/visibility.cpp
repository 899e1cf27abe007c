/*
 * Models what a site can see as an elevation mask together with a horizon of (azimuth, elevation)
 * points. The points are wrapped into [0, 360) and sorted once when the horizon is built.
 * elevation_at then binary-searches the two neighbouring points and interpolates between them,
 * joining the last point to the first across north. read_horizon parses text into those points
 * line by line and stops at the first bad line.
 */
#include "sky/visibility.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sky {
namespace {

double wrapped_azimuth(double azimuth_deg) {
    double a = std::fmod(azimuth_deg, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative value plus 360 can round to exactly 360.0, which is turned into 0 here.
    return a >= 360.0 ? 0.0 : a;
}

// One number of a horizon line, from `at` on; moves `at` past it.
std::optional<double> number_from(std::string_view line, std::size_t& at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ',')) ++at;
    if (at >= line.size()) return std::nullopt;
    const char* first = line.data() + at;
    // from_chars takes no leading '+', so it is skipped.
    if (*first == '+') ++first;
    double value = 0;
    auto [end, error] = std::from_chars(first, line.data() + line.size(), value);
    // Infinity and NaN are refused as no number.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    at = static_cast<std::size_t>(end - line.data());
    return value;
}

} // namespace

Horizon::Horizon(std::vector<HorizonPoint> points) : points_(std::move(points)) {
    // The stable sort keeps points with equal azimuths in their given order.
    for (HorizonPoint& p : points_) p.azimuth_deg = wrapped_azimuth(p.azimuth_deg);
    std::stable_sort(points_.begin(), points_.end(),
                     [](const HorizonPoint& a, const HorizonPoint& b) { return a.azimuth_deg < b.azimuth_deg; });
}

double Horizon::elevation_at(double azimuth_deg) const {
    if (points_.empty()) return 0;
    if (points_.size() == 1) return points_.front().elevation_deg;
    double a = wrapped_azimuth(azimuth_deg);
    // upper_bound finds the first point strictly east of the azimuth, so a point at exactly that
    // azimuth becomes the previous neighbour.
    auto after = std::upper_bound(points_.begin(), points_.end(), a,
                                  [](double value, const HorizonPoint& p) { return value < p.azimuth_deg; });
    // The neighbours, the last and the first joined across north.
    const HorizonPoint& next = after == points_.end() ? points_.front() : *after;
    const HorizonPoint& previous = after == points_.begin() ? points_.back() : *(after - 1);
    double from = previous.azimuth_deg, to = next.azimuth_deg;
    // A segment across north, 350 to 10, becomes 350 to 370.
    if (to <= from) to += 360.0;
    // An azimuth past north, such as 5, becomes 365 on that same segment.
    double x = a < from ? a + 360.0 : a;
    if (to == from) return std::max(previous.elevation_deg, next.elevation_deg);
    // For 0 on the segment from 350 to 370, f is 10/20, which is 0.5.
    double f = (x - from) / (to - from);
    return previous.elevation_deg + f * (next.elevation_deg - previous.elevation_deg);
}

std::variant<Horizon, HorizonError> read_horizon(std::string_view text) {
    std::vector<HorizonPoint> points;
    int number = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Every line is counted, blank and comment lines included, so errors name the line in the
        // file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view content = line.substr(0, line.find('#'));
        if (content.find_first_not_of(" \t") == std::string_view::npos) continue;
        // The error keeps the whole line, with its comment.
        auto fail = [&](const char* reason) { return HorizonError{number, std::string(line), reason}; };
        std::size_t at = 0;
        auto azimuth = number_from(content, at);
        auto elevation = azimuth ? number_from(content, at) : std::nullopt;
        // A third number or any other trailing text is refused.
        if (!azimuth || !elevation || content.find_first_not_of(" \t", at) != std::string_view::npos)
            return fail("not \"azimuth elevation\" in degrees");
        // The range is checked before wrapping, so 360 is accepted and becomes 0.
        if (*azimuth < 0 || *azimuth > 360) return fail("the azimuth is outside 0 to 360 degrees");
        if (*elevation < -90 || *elevation > 90) return fail("the elevation is outside -90 to 90 degrees");
        points.push_back({*azimuth, *elevation});
    }
    return Horizon(std::move(points));
}

double Visibility::limit_deg(double azimuth_deg) const {
    // elevation_at gives 0 for an empty horizon, so without this a negative mask would be raised
    // to 0.
    if (horizon.empty()) return mask_deg;
    return std::max(mask_deg, horizon.elevation_at(azimuth_deg));
}

} // namespace sky
