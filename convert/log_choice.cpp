#include "convert/log_choice.h"

#include <string_view>

namespace convert {

bool LogChoice::ephemeris_left_out() const {
    if (!ephemeris) return false;
    // Other systems have no almanac to fall back on: a set beyond Alpha-5 is
    // written (and refused in GPS.TLE) as a RINEX file's is.
    if (system != 'G' && system != 'R') return !ephemeris->fitted();
    return !ephemeris->written();
}

std::vector<LogChoice> choose_log_sets(const std::vector<SatelliteSet>& ephemeris_sets,
                                       const std::vector<yuma::AlmanacRecord>& gps_almanac,
                                       const std::vector<SatelliteSet>& glonass_almanac_sets,
                                       const std::vector<SatelliteSet>& keplerian_almanac_sets) {
    // A satellite's entry with its ephemeris set, when its ephemerides gave one.
    auto entry = [&](char system, int prn) {
        LogChoice c;
        c.system = system;
        c.prn = prn;
        for (const SatelliteSet& s : ephemeris_sets)
            if (s.system == system && s.prn == prn) c.ephemeris = &s;
        c.ephemerides_heard = c.ephemeris != nullptr;
        return c;
    };
    bool (*written)(const SatelliteSet*) = [](const SatelliteSet* s) { return s && s->written(); };
    std::vector<LogChoice> choices;
    for (int prn = 1; prn <= 32; ++prn) {
        LogChoice c = entry('G', prn);
        for (const yuma::AlmanacRecord& r : gps_almanac)
            if (r.prn == prn) c.gps_almanac = &r;
        c.source = set_source(written(c.ephemeris), c.gps_almanac != nullptr);
        if (c.ephemeris || c.gps_almanac) choices.push_back(c);
    }
    for (int slot = 1; slot <= 24; ++slot) {
        LogChoice c = entry('R', slot);
        for (const SatelliteSet& s : glonass_almanac_sets)
            if (s.prn == slot) c.almanac_set = &s;
        c.source = set_source(written(c.ephemeris), written(c.almanac_set));
        if (c.ephemeris || c.almanac_set) choices.push_back(c);
    }
    // The other systems have no almanac record: each one's ephemeris sets,
    // then its almanac sets (of satellites without an ephemeris set).
    for (char system : std::string_view("ECJI")) {
        for (const SatelliteSet& s : ephemeris_sets) {
            if (s.system != system) continue;
            LogChoice c = entry(system, s.prn);
            c.ephemeris = &s;
            c.source = s.fitted() ? SetSource::ephemeris : SetSource::none;
            choices.push_back(c);
        }
        for (const SatelliteSet& s : keplerian_almanac_sets) {
            if (s.system != system) continue;
            LogChoice c = entry(system, s.prn);
            c.ephemeris = nullptr;  // named with its ephemeris entry above
            c.almanac_set = &s;
            c.source = s.written() ? SetSource::almanac : SetSource::none;
            choices.push_back(c);
        }
    }
    return choices;
}

} // namespace convert
