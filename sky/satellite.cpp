#include "sky/satellite.h"

#include "orbit/frames.h"

#include <cctype>
#include <cstdio>
#include <utility>

namespace sky {
namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The system a name starts with: the label of a set this suite writes
// ("GLO PRN=03"), or how the catalogues name the satellites ("NAVSTAR 81
// (USA 309)", "COSMOS 2545 (759)", "GSAT0223 (GALILEO 27)", "BEIDOU-3 M1",
// "IRNSS-1I"; QZSS's own name starts with its label).
char system_of_label(const std::string& name) {
    for (std::size_t k = 0; k < system_count; ++k)
        if (name.starts_with(gnss::systems[k].label)) return gnss::systems[k].letter;
    static const std::pair<const char*, char> catalogue_names[] = {
        {"NAVSTAR", 'G'}, {"COSMOS", 'R'}, {"GSAT", 'E'}, {"BEIDOU", 'C'}, {"NAVIC", 'I'},
    };
    for (const auto& [start, system] : catalogue_names)
        if (name.starts_with(start)) return system;
    return 0;
}

} // namespace

std::string SatelliteId::label() const {
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d", system, number);
    return text;
}

std::string system_letters() {
    std::string letters;
    for (std::size_t k = 0; k < system_count; ++k) letters += gnss::systems[k].letter;
    return letters;
}

int system_index(char system) {
    std::size_t at = gnss::system_order(system);
    return at < system_count ? static_cast<int>(at) : -1;
}

std::optional<SatelliteId> satellite_id_of_name(std::string_view name) {
    std::string text = upper(name);
    char system = system_of_label(text);
    if (!system) return std::nullopt;
    for (std::string_view marker : {"PRN=", "PRN "}) {
        auto at = text.find(marker);
        if (at == std::string::npos) continue;
        std::size_t i = at + marker.size();
        while (i < text.size() && text[i] == ' ') ++i;
        int number = 0, digits = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4; ++i, ++digits)
            number = number * 10 + (text[i] - '0');
        // QZSS sets number their satellites from 193, as the signals do; the
        // sky shows them as the receivers do, J01 on.
        if (system == 'J' && number >= 193) number -= 192;
        if (digits > 0 && digits < 4 && number > 0) return SatelliteId{system, number};
    }
    return std::nullopt;
}

Satellite::Satellite(SatelliteId id, const tle::ElementSet& set)
    : id_(id), set_(set), sgp4_(set), epoch_((tle::epoch_julian_date(set) - julian_date_of_unix_epoch) * 86400.0) {}

std::optional<std::array<double, 3>> Satellite::ecef_km_at(UtcSeconds t) const {
    orbit::Sgp4Result state = sgp4_.at((t - epoch_) / 60.0);
    if (state.error != orbit::Sgp4Error::none) return std::nullopt;
    return orbit::ecef_from_teme(state.teme.position_km, sidereal_angle_rad(t));
}

std::optional<std::array<double, 3>> Satellite::ecef_km_at(UtcSeconds t, const EarthTurn& turn) const {
    orbit::Sgp4Result state = sgp4_.at((t - epoch_) / 60.0);
    if (state.error != orbit::Sgp4Error::none) return std::nullopt;
    const auto& r = state.teme.position_km;
    // The same turn about z as orbit::ecef_from_teme, its sine and cosine worked out once.
    return std::array<double, 3>{r[0] * turn.cos + r[1] * turn.sin, -r[0] * turn.sin + r[1] * turn.cos, r[2]};
}

} // namespace sky
