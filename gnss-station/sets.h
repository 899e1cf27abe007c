// The station's sets: per satellite the one it serves, chosen as kelbrin's
// chooser chooses between sources: a set from broadcast ephemerides wins
// over one from an almanac, then the one fitted to newer data. The board's
// snapshot lists them in system order (G R E C J I), then by name.
#pragma once

#include "station/board.h"

#include <map>
#include <string>
#include <vector>

namespace gnss_station {

// True when `candidate` should replace `held` for the same satellite.
bool replaces(const station::PublishedSet& candidate, const station::PublishedSet& held);

// A set from an almanac has no fit against a broadcast orbit.
inline bool from_almanac(const station::PublishedSet& set) { return set.rms_km < 0; }

class SetTable {
public:
    // Takes each set that wins over the one held; true when any did.
    bool offer(const std::vector<station::PublishedSet>& sets);
    // In system order, then by name.
    std::vector<station::PublishedSet> ordered() const;
    std::size_t size() const { return held_.size(); }

private:
    std::map<std::string, station::PublishedSet> held_;  // by name
};

} // namespace gnss_station
