// Which of a u-blox log's sources gives each satellite its set: its
// broadcast ephemerides when they gave a set, else its almanac (GPS: the
// almanac record, converted as a YUMA record is; the other systems: the set
// fitted to the almanac's orbit). In the order the sets are written: GPS by
// PRN, GLONASS by slot, then for Galileo, BeiDou, QZSS and NavIC each one's
// ephemeris sets followed by its almanac sets.
#pragma once

#include "convert/rinex_sets.h"
#include "convert/set_source.h"
#include "yuma/almanac_record.h"

#include <vector>

namespace convert {

struct LogChoice {
    char system = 'G';
    int prn = 0;
    SetSource source = SetSource::none;
    const SatelliteSet* ephemeris = nullptr;       // the set from its ephemerides, when fitted or tried
    const yuma::AlmanacRecord* gps_almanac = nullptr;       // GPS: its almanac record
    const SatelliteSet* almanac_set = nullptr;              // the other systems: the set fitted to its almanac
    bool ephemerides_heard = false;                          // its ephemerides gave an entry (a set or a reason)
    // Its ephemerides gave no set it can write: the report names it.
    bool ephemeris_left_out() const;
};

// GPS PRNs 1..32 and GLONASS slots 1..24 heard in either source, then, system
// by system, every other satellite of `ephemeris_sets` and of
// `keplerian_almanac_sets` (satellites without an ephemeris set).
std::vector<LogChoice> choose_log_sets(const std::vector<SatelliteSet>& ephemeris_sets,
                                       const std::vector<yuma::AlmanacRecord>& gps_almanac,
                                       const std::vector<SatelliteSet>& glonass_almanac_sets,
                                       const std::vector<SatelliteSet>& keplerian_almanac_sets = {});

} // namespace convert
