// What a u-blox stream tells of the satellites' orbits, gathered frame by
// frame, so that a live receiver and a log file are read alike: the
// broadcast subframes (UBX-RXM-SFRBX; UBX-RXM-SFRB of u-blox 5 and 6)
// assembled into ephemerides and almanac pages, and the GPS time of the
// navigation solution (UBX-NAV-TIMEGPS, UBX-NAV-PVT). It prints nothing:
// what it could not use is kept as lines for the caller to show.
#pragma once

#include "gnss/glonass_records.h"
#include "gnss/keplerian_ephemeris.h"
#include "ubx/frame.h"
#include "ubx/gps_lnav.h"
#include "yuma/almanac_record.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ubx {

// UBX class and id of the messages taken (u-blox receiver interface
// descriptions).
inline constexpr std::uint8_t class_nav = 0x01, class_rxm = 0x02, class_aid = 0x0B, class_mga = 0x13;
inline constexpr std::uint8_t id_nav_pvt = 0x07, id_nav_timegps = 0x20, id_nav_sat = 0x35;
inline constexpr std::uint8_t id_rxm_sfrb = 0x11, id_rxm_sfrbx = 0x13;

// A GPS time as the stream gave it.
struct GpsTime {
    int week = 0;              // full week, or the 10-bit broadcast week (see full)
    double seconds_of_week = 0;
    bool full = false;         // week is a full week (from the navigation solution)
};

class NavigationCollector {
public:
    // Takes the next frame of the stream; frames that failed (a wrong
    // checksum, a bogus length, a cut) are counted among the problems.
    void take(const Frame& frame);

    // Satellites with at least one complete ephemeris, per system letter
    // (G GPS, J QZSS, E Galileo, C BeiDou, R GLONASS), by PRN or slot.
    std::map<char, std::set<int>> complete_ephemerides() const;

    // GPS almanac pages heard, of gps_almanac_page_count: subframe 5 pages
    // 1-25 and subframe 4 pages 2-5, 7-10 and 25 (IS-GPS-200, section
    // 20.3.3.5.1).
    static constexpr int gps_almanac_page_count = 34;
    int gps_almanac_pages() const { return static_cast<int>(almanac_pages_heard_.size()); }
    bool gps_almanac_complete() const { return gps_almanac_pages() == gps_almanac_page_count; }

    // The newest GPS time seen: from the navigation solution (full week),
    // else from the subframes (the 10-bit broadcast week of subframe 1).
    std::optional<GpsTime> newest_gps_time() const;
    // The full GPS week of the newest navigation solution, when one came.
    std::optional<int> full_gps_week() const;
    // The newest 10-bit week of a GPS subframe 1, when one came.
    std::optional<int> broadcast_gps_week() const;

    // Every distinct complete ephemeris, ordered by system, PRN and toe,
    // each broadcast week widened to the full week nearest
    // reference_full_week (within 512 weeks). A week rollover inside the
    // stream is therefore kept: each ephemeris has the week it was sent in.
    std::vector<gnss::KeplerianEphemeris> ephemerides(int reference_full_week) const;

    // The GPS almanac: per SV ID, the newest page heard, with the week of
    // subframe 5 page 25 (WNa, 8 bits) widened near reference_full_week;
    // the pages' own week when no page 25 came is the reference's.
    std::vector<yuma::AlmanacRecord> gps_almanac(int reference_full_week) const;
    // The raw almanac pages, by SV ID.
    const std::map<int, LnavAlmanacPage>& gps_almanac_pages_by_sv() const { return almanac_; }

    // GLONASS: decoded, not yet converted by the suite.
    const std::vector<gnss::GlonassEphemeris>& glonass_ephemerides() const { return glonass_ephemerides_; }
    const std::vector<gnss::GlonassAlmanac>& glonass_almanacs() const { return glonass_almanacs_; }

    // What the stream held that was passed over or refused: one line each,
    // naming the message's byte offset ("byte 1234: ...").
    const std::vector<std::string>& problems() const { return problems_; }
    // Messages taken, by name ("RXM-SFRBX 55"), and subframes used.
    const std::map<std::string, int>& messages() const { return messages_; }
    int messages_taken() const { return messages_taken_; }

    // Satellites whose subframes 1 to 3 came only in mixed issues of data
    // (so no ephemeris), with a line saying which.
    std::map<std::pair<char, int>, std::string> mixed_issues() const;

private:
    struct LnavSatellite {
        std::optional<LnavClock> clock;
        std::optional<LnavOrbit2> orbit_2;
        std::optional<LnavOrbit3> orbit_3;
        double clock_tow_s = 0;
        std::string mixed;  // the last mix of issues met, when no complete set followed
    };
    struct StoredEphemeris {
        gnss::KeplerianEphemeris ephemeris;  // week: the 10-bit week of transmission
    };

    void problem(const Frame& frame, const std::string& what);
    void take_sfrbx(const Frame& frame);
    void take_sfrb(const Frame& frame);
    void take_nav_timegps(const Frame& frame);
    void take_nav_pvt(const Frame& frame);
    void take_lnav(const Frame& frame, char system, int prn, const LnavWords& words);
    void note_time(const GpsTime& time);

    std::map<std::pair<char, int>, LnavSatellite> lnav_;
    std::map<std::pair<char, int>, std::vector<StoredEphemeris>> ephemerides_;
    std::map<int, LnavAlmanacPage> almanac_;
    std::set<std::pair<int, int>> almanac_pages_heard_;  // (subframe, page)
    std::optional<LnavAlmanacTime> almanac_time_;
    std::vector<gnss::GlonassEphemeris> glonass_ephemerides_;
    std::vector<gnss::GlonassAlmanac> glonass_almanacs_;
    std::optional<GpsTime> newest_solution_time_;
    std::optional<GpsTime> newest_subframe_time_;
    std::vector<std::string> problems_;
    std::map<std::string, int> messages_;
    int messages_taken_ = 0;
};

// Every frame of a whole log through a collector.
NavigationCollector collect(std::span<const std::uint8_t> bytes);

} // namespace ubx
