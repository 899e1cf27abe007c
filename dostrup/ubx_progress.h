// How far a u-blox download has come: the satellites the receiver tracks
// (those whose subframes came lately), which of them have a complete
// ephemeris, the GPS almanac pages, and the line that shows it.
#pragma once

#include "ubx/frame.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace dostrup {

// Satellites by system letter (gnss::System: G GPS, R GLONASS, E Galileo,
// C BeiDou, J QZSS) and number (PRN, or GLONASS slot).
using SatelliteSets = std::map<char, std::set<int>>;

// The satellites heard in subframe messages: RXM-SFRBX by its gnssId and
// svId (u-blox receiver descriptions, "GNSS identifiers": 0 GPS, 1 SBAS,
// 2 Galileo, 3 BeiDou, 5 QZSS, 6 GLONASS), RXM-SFRB (GPS only) by its svid.
// SBAS and a GLONASS satellite whose slot is not known yet (svId 255) are
// not counted.
class HeardSatellites {
public:
    // A satellite counts as tracked while its last subframe came less than
    // this long ago: a GPS frame is 30 s, and a satellite the receiver lost
    // is no reason to wait.
    static constexpr std::int64_t tracked_for_ns = 60'000'000'000;

    // A system of which no satellite has a complete ephemeris this long
    // after its first subframe is not waited for: its navigation message is
    // not one the reader decodes (or the receiver tracks it too poorly). A
    // whole ephemeris takes at most 36 s of any system's broadcast.
    static constexpr std::int64_t system_grace_ns = 60'000'000'000;

    void take(const ubx::Frame& frame, std::int64_t now_ns);
    SatelliteSets tracked(std::int64_t now_ns) const;
    // The tracked satellites the download waits for: those of the systems
    // with a complete ephemeris, and of those first heard within the grace.
    SatelliteSets waited_for(const SatelliteSets& complete, std::int64_t now_ns) const;
    bool any_subframe() const { return subframes_ > 0; }
    int subframes() const { return subframes_; }
    // A subframe of the system (letter as above) came at some time.
    bool heard_system(char system) const { return system_first_heard_.count(system) > 0; }

private:
    std::map<std::pair<char, int>, std::int64_t> last_heard_;
    std::map<char, std::int64_t> system_first_heard_;
    int subframes_ = 0;
};

// The almanac a download collects: GPS's, or GLONASS's (strings 6-15) when
// the receiver sends GLONASS and no GPS.
struct AlmanacProgress {
    char system = 'G';
    int heard = 0;     // GPS pages or GLONASS strings
    int of = 0;        // of a whole almanac
    bool complete = false;
};
char almanac_system(const HeardSatellites& heard);

// True when there is a tracked satellite, every tracked satellite has a
// complete ephemeris and, when the almanac is wanted, it is complete.
bool download_complete(const SatelliteSets& tracked, const SatelliteSets& complete, bool want_almanac,
                       bool almanac_complete);

// "Ephemerides G 5/7 E 3/4  Almanac 12/34 pages  1:05": per system with a
// tracked or complete satellite, in the order of the systems, those
// complete of those tracked; the GPS
// almanac pages ("Almanac 14/48 GLONASS strings" for GLONASS's), or
// "Almanac complete" once it is (from its pages or from the receiver's
// AID-ALM answers); the time elapsed (minutes and seconds) when seconds >= 0.
std::string progress_text(const SatelliteSets& tracked, const SatelliteSets& complete, const AlmanacProgress& almanac,
                          long seconds);

} // namespace dostrup
