/*
 * Records, from UBX subframe messages, when each satellite was last heard and when each system was
 * first heard, and derives the tracked and awaited sets from those times. The free functions
 * decide whether a download is complete, choose which almanac is collected, and build the progress
 * line. take overwrites a satellite's last-heard time with now_ns, so the windows in tracked and
 * waited_for assume times that only rise.
 */
#include "dostrup/ubx_progress.h"

#include "gnss/system.h"
#include "ubx/configuration.h"

#include <cstdio>

namespace dostrup {
namespace {

// The systems whose ephemerides the download collects: SBAS satellites are
// heard but never awaited.
char collected_system(int gnss_id) {
    char system = ubx::system_of_gnss_id(gnss_id);
    // SBAS and any gnssId with no known system give 0: take counts the message but records no
    // satellite.
    return system == 'S' || system == '?' ? 0 : system;
}

constexpr int glonass_slot_unknown = 255;

} // namespace

void HeardSatellites::take(const ubx::Frame& frame, std::int64_t now_ns) {
    // Frames that are not messages are not even counted as subframes.
    if (frame.kind != ubx::Frame::Kind::message) return;
    ubx::MessageId id = ubx::id_of(frame);
    char system = 0;
    int number = 0;
    if (id == ubx::rxm_sfrbx && frame.payload.size() >= 2) {
        system = collected_system(frame.payload[0]);
        number = frame.payload[1];
        // svId 255 is GLONASS's unknown slot; such a subframe is counted but not kept.
        if (system == 'R' && number == glonass_slot_unknown) system = 0;
    } else if (id == ubx::rxm_sfrb && frame.payload.size() >= 2) {
        // RXM-SFRB carries a channel in payload[0] and the svid in payload[1], and is always GPS.
        system = 'G';
        number = frame.payload[1];
    } else {
        return;
    }
    // Counted before the checks below, so subframes() includes messages of satellites that are not
    // recorded.
    ++subframes_;
    // A number of 0 is also left unrecorded.
    if (system != 0 && number > 0) {
        last_heard_[{system, number}] = now_ns;
        // try_emplace keeps the first time a system was heard, which the grace in waited_for
        // counts from.
        system_first_heard_.try_emplace(system, now_ns);
    }
}

SatelliteSets HeardSatellites::waited_for(const SatelliteSets& complete, std::int64_t now_ns) const {
    SatelliteSets waited = tracked(now_ns);
    for (auto it = waited.begin(); it != waited.end();) {
        auto done = complete.find(it->first);
        bool some_complete = done != complete.end() && !done->second.empty();
        // take writes both maps together, so at() finds every system that tracked returns.
        bool in_grace = now_ns - system_first_heard_.at(it->first) < system_grace_ns;
        // erase returns the next element, so the loop goes on from there.
        it = some_complete || in_grace ? std::next(it) : waited.erase(it);
    }
    return waited;
}

SatelliteSets HeardSatellites::tracked(std::int64_t now_ns) const {
    SatelliteSets sets;
    for (const auto& [satellite, heard] : last_heard_)
        if (now_ns - heard < tracked_for_ns) sets[satellite.first].insert(satellite.second);
    return sets;
}

bool download_complete(const SatelliteSets& tracked, const SatelliteSets& complete, bool want_almanac,
                       bool almanac_complete) {
    if (want_almanac && !almanac_complete) return false;
    bool any = false;
    for (const auto& [system, numbers] : tracked) {
        auto done = complete.find(system);
        for (int number : numbers) {
            // any becomes true only for an actual tracked satellite, so empty sets, or systems
            // with empty sets, never count as complete.
            any = true;
            if (done == complete.end() || !done->second.count(number)) return false;
        }
    }
    return any;
}

char almanac_system(const HeardSatellites& heard) {
    return heard.heard_system('R') && !heard.heard_system('G') ? 'R' : 'G';
}

std::string progress_text(const SatelliteSets& tracked, const SatelliteSets& complete, const AlmanacProgress& almanac,
                          long seconds) {
    std::string text = "Ephemerides";
    bool any = false;
    for (const gnss::System& s : gnss::systems) {
        char system = s.letter;
        auto t = tracked.find(system);
        auto c = complete.find(system);
        std::size_t tracked_count = t == tracked.end() ? 0 : t->second.size();
        std::size_t complete_count = 0;
        if (c != complete.end())
            for (int number : c->second)
                if (tracked_count == 0 || t->second.count(number)) ++complete_count;
        if (tracked_count == 0 && complete_count == 0) continue;
        char part[32];
        std::snprintf(part, sizeof part, " %c %zu/%zu", system, complete_count, tracked_count);
        text += part;
        any = true;
    }
    if (!any) text += " none yet";
    char rest[64];
    if (almanac.complete) {
        // GLONASS's almanac is named; GPS's is the almanac of a download.
        text += almanac.system == 'R' ? "  " + gnss::system_name('R') + " almanac complete" : "  Almanac complete";
    } else {
        std::string unit = almanac.system == 'R' ? gnss::system_name('R') + " strings" : "pages";
        std::snprintf(rest, sizeof rest, "  Almanac %d/%d %s", almanac.heard, almanac.of, unit.c_str());
        text += rest;
    }
    if (seconds >= 0) {
        // Minutes and zero-padded seconds: 65 gives "1:05", 70 gives "1:10".
        std::snprintf(rest, sizeof rest, "  %ld:%02ld", seconds / 60, seconds % 60);
        text += rest;
    }
    return text;
}

} // namespace dostrup
