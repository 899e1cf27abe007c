// A satellite of the sky: who it is ("G07"), its element set and the
// SGP4/SDP4 propagator initialised once for it, asked for Earth-fixed
// positions at UTC instants.
#pragma once

#include "gnss/system.h"
#include "orbit/sgp4.h"
#include "sky/earth_rotation.h"
#include "tle/element_set.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// The systems of the sky, in the order every list, table and legend shows
// them: those of gnss::systems that get element sets (G R E C J I).
inline constexpr std::size_t system_count = gnss::systems_with_sets;
// Their letters in that order: "GRECJI".
std::string system_letters();

struct SatelliteId {
    char system = 0;  // G, R, E, C, J, I
    int number = 0;   // PRN, or GLONASS slot
    std::string label() const;  // "G07", "R12"
};

// Who a set is by its name line: "GPS PRN=07" and the other systems' labels
// the suite writes (GLO, GAL, BDS, QZS, IRN), or a catalogue name such as
// "GPS BIIR-2  (PRN 13)"; QZSS's PRN 193 on is J01 on. Nothing for a name
// that names no GNSS satellite.
std::optional<SatelliteId> satellite_id_of_name(std::string_view name);

// The place of a system letter in that order, or -1 for a letter of none.
int system_index(char system);

class Satellite {
public:
    Satellite(SatelliteId id, const tle::ElementSet& set);

    const SatelliteId& id() const { return id_; }
    const tle::ElementSet& set() const { return set_; }
    UtcSeconds epoch() const { return epoch_; }
    bool usable() const { return sgp4_.init_error() == orbit::Sgp4Error::none; }

    // Earth-fixed position, km; nothing where the model fails.
    std::optional<std::array<double, 3>> ecef_km_at(UtcSeconds t) const;
    // The same with the turn of the Earth at t worked out once for many
    // satellites at one instant (sky::sidereal_angle_rad of t).
    struct EarthTurn {
        double cos = 1, sin = 0;  // of the sidereal angle
    };
    std::optional<std::array<double, 3>> ecef_km_at(UtcSeconds t, const EarthTurn& turn) const;

private:
    SatelliteId id_;
    tle::ElementSet set_;
    orbit::Sgp4 sgp4_;
    UtcSeconds epoch_ = 0;
};

} // namespace sky
