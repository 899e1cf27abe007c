/*
 * Reads, writes and checks sites as text. parse_site splits the text on commas and reads each
 * piece as one plain number. site_text prints the hemispheres as letters with five decimals.
 * site_problem names only the first bound a site breaks, checking latitude, then longitude, then
 * height.
 */
#include "sky/site_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sky {
namespace {

std::optional<double> number_of(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    // from_chars rejects a leading plus, so one is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole piece must be one finite number, so '1.5x', an empty piece, 'inf' and 'nan' are
    // all refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Site> parse_site(std::string_view text) {
    std::vector<double> values;
    for (;;) {
        std::size_t comma = text.find(',');
        // With no comma left, substr(0, npos) takes the rest of the text. An empty piece, as in
        // '52,,4', fails the parse.
        auto value = number_of(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // E.g. '52, 4.4' gives height 0, while one value or four values are refused.
    if (values.size() < 2 || values.size() > 3) return std::nullopt;
    return Site{values[0], values[1], values.size() == 3 ? values[2] : 0.0};
}

std::string site_problem(const Site& site) {
    char text[160];
    if (site.latitude_deg < -90 || site.latitude_deg > 90)
        std::snprintf(text, sizeof text, "the latitude %g is outside -90 to 90 degrees", site.latitude_deg);
    else if (site.longitude_deg < -180 || site.longitude_deg > 180)
        std::snprintf(text, sizeof text, "the longitude %g is outside -180 to 180 degrees", site.longitude_deg);
    else if (site.height_m < -500 || site.height_m > 10000)
        std::snprintf(text, sizeof text, "the height %g m is outside -500 m to 10000 m", site.height_m);
    else return {};
    return text;
}

std::string site_text(const Site& site) {
    char text[96];
    std::snprintf(text, sizeof text, "%.5f %c %.5f %c %.0f m", std::abs(site.latitude_deg),
                  site.latitude_deg < 0 ? 'S' : 'N', std::abs(site.longitude_deg), site.longitude_deg < 0 ? 'W' : 'E',
                  site.height_m);
    return text;
}

} // namespace sky
