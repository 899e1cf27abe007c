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
    std::vector<LogChoice> choices;
    auto ephemeris_set = [&](char system, int prn) {
        const SatelliteSet* found = nullptr;
        for (const SatelliteSet& s : ephemeris_sets)
            if (s.system == system && s.prn == prn) found = &s;
        return found;
    };
    for (int prn = 1; prn <= 32; ++prn) {
        LogChoice c;
        c.system = 'G';
        c.prn = prn;
        c.ephemeris = ephemeris_set('G', prn);
        c.ephemerides_heard = c.ephemeris != nullptr;
        for (const yuma::AlmanacRecord& r : gps_almanac)
            if (r.prn == prn) c.gps_almanac = &r;
        c.source = set_source(c.ephemeris && c.ephemeris->written(), c.gps_almanac != nullptr);
        if (c.ephemeris || c.gps_almanac) choices.push_back(c);
    }
    for (int slot = 1; slot <= 24; ++slot) {
        LogChoice c;
        c.system = 'R';
        c.prn = slot;
        c.ephemeris = ephemeris_set('R', slot);
        c.ephemerides_heard = c.ephemeris != nullptr;
        for (const SatelliteSet& s : glonass_almanac_sets)
            if (s.prn == slot) c.almanac_set = &s;
        c.source = set_source(c.ephemeris && c.ephemeris->written(), c.almanac_set && c.almanac_set->written());
        if (c.ephemeris || c.almanac_set) choices.push_back(c);
    }
    for (char system : std::string_view("ECJI")) {
        for (const SatelliteSet& s : ephemeris_sets) {
            if (s.system != system) continue;
            LogChoice c;
            c.system = s.system;
            c.prn = s.prn;
            c.ephemeris = &s;
            c.ephemerides_heard = true;
            c.source = s.fitted() ? SetSource::ephemeris : SetSource::none;
            choices.push_back(c);
        }
        for (const SatelliteSet& s : keplerian_almanac_sets) {
            if (s.system != system) continue;
            LogChoice c;
            c.system = s.system;
            c.prn = s.prn;
            c.almanac_set = &s;
            c.ephemerides_heard = ephemeris_set(s.system, s.prn) != nullptr;
            c.source = s.written() ? SetSource::almanac : SetSource::none;
            choices.push_back(c);
        }
    }
    return choices;
}

} // namespace convert
