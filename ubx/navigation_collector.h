// What a u-blox stream tells of the satellites' orbits, gathered frame by
// frame, so that a live receiver and a log file are read alike: the
// broadcast subframes (UBX-RXM-SFRBX; UBX-RXM-SFRB of u-blox 5 and 6)
// assembled into ephemerides and almanacs (GPS, Galileo, BeiDou, GLONASS;
// BeiDou D1 and the D2 of its geostationary satellites), the GPS orbits of the
// assistance messages (UBX-AID-ALM, UBX-AID-EPH, UBX-MGA-GPS-EPH and -ALM),
// the Galileo, BeiDou and QZSS ones of UBX-MGA-GAL, -BDS and -QZSS (-EPH and
// -ALM), the GLONASS almanacs of UBX-MGA-GLO-ALM,
// and the GPS time of the
// navigation solution (UBX-NAV-TIMEGPS, UBX-NAV-PVT). It prints nothing:
// what it could not use is kept as lines for the caller to show.
#pragma once

#include "gnss/glonass_records.h"
#include "gnss/keplerian_ephemeris.h"
#include "ubx/assistance.h"
#include "ubx/beidou_almanac.h"
#include "ubx/beidou_d1.h"
#include "ubx/beidou_d2.h"
#include "ubx/frame.h"
#include "ubx/galileo_almanac.h"
#include "ubx/galileo_inav.h"
#include "ubx/glonass_strings.h"
#include "ubx/gps_lnav.h"
#include "ubx/mga_keplerian.h"
#include "ubx/qzss_almanac.h"
#include "yuma/almanac_record.h"

#include <array>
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
inline constexpr std::uint8_t id_rxm_sfrb = 0x11, id_rxm_sfrbx = 0x13, id_rxm_raw = 0x10, id_rxm_rawx = 0x15;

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
    // Complete: every page heard, or an AID-ALM reply for each of the 32
    // SVs with an almanac in at least one of them (a receiver that holds no
    // almanac answers every poll without one).
    bool gps_almanac_complete() const {
        return gps_almanac_pages() == gps_almanac_page_count ||
               (aid_almanac_replies_.size() == 32 && aid_almanac_held_);
    }

    // GLONASS almanac strings heard (strings 6-15, a pair per slot), of
    // glonass_almanac_string_count: the 24 slots of a whole almanac
    // (GLONASS ICD 5.1, section 4.5).
    static constexpr int glonass_almanac_string_count = 48;
    int glonass_almanac_strings() const { return 2 * static_cast<int>(glonass_almanac_.size()); }
    bool glonass_almanac_complete() const {
        return glonass_almanac_strings() == glonass_almanac_string_count;
    }

    // The newest GPS time seen: from the navigation solution (full week),
    // else from the subframes (the 10-bit broadcast week of subframe 1).
    std::optional<GpsTime> newest_gps_time() const;
    // The full GPS week of the newest navigation solution (NAV-TIMEGPS,
    // NAV-PVT), when one came; once a subframe gave the broadcast week,
    // the newest solution whose week agrees with it, or none.
    std::optional<int> full_gps_week() const;
    // The solutions' weeks that disagree with the subframes' week, as a
    // line; none when all agree.
    std::optional<std::string> solution_week_disagreement() const;
    // The newest full week of the raw measurements (RXM-RAW, RXM-RAWX).
    std::optional<int> raw_gps_week() const { return newest_raw_week_; }
    // The newest 10-bit week of a GPS subframe 1, when one came.
    std::optional<int> broadcast_gps_week() const;

    // Every distinct complete ephemeris, ordered by system, PRN and toe,
    // each broadcast week widened to the full week nearest
    // reference_full_week (within 512 weeks). A week rollover inside the
    // stream is therefore kept: each ephemeris has the week it was sent in.
    // An MGA-*-EPH, which carries no week, has the reference week (BeiDou's
    // as a BDT week).
    std::vector<gnss::KeplerianEphemeris> ephemerides(int reference_full_week) const;

    // The GPS almanac: per SV ID, the newest page heard, with its week
    // widened near reference_full_week: an AID-ALM's or MGA-GPS-ALM's own,
    // else that of subframe 5 page 25 (WNa, 8 bits), else the reference.
    std::vector<yuma::AlmanacRecord> gps_almanac(int reference_full_week) const;
    // The raw almanac pages, by SV ID.
    const std::map<int, LnavAlmanacPage>& gps_almanac_pages_by_sv() const { return almanac_; }

    // The Galileo almanacs (I/NAV word types 7-10), BeiDou ones (D1
    // subframe 4 and 5 pages, D2 subframe 5 pages; their health that of the
    // health pages, 0 until one came) and QZSS ones (LNAV pages of data ID 3), the
    // newest of each satellite, ready for the broadcast conversion
    // (orbit/broadcast_ephemeris.h): each an almanac ephemeris whose week is
    // widened near reference_full_week: Galileo's 2-bit WNa as a GST week
    // (written + 1024, as Galileo ephemerides are), BeiDou's WNa of D1
    // subframe 5 page 8 (D2's page 36) as a BDT week, QZSS's of SV ID 51 as a GPS week, else the
    // reference's week. Ordered by system (Galileo, BeiDou, QZSS) and PRN.
    std::vector<gnss::KeplerianEphemeris> almanacs(int reference_full_week) const;

    // GLONASS, decoded from strings whose Hamming code holds: every distinct
    // ephemeris (strings 1-4 of one frame), dated by string 5's four-year
    // interval, tb turned to the GPS scale with GPS - UTC as given; and the
    // newest almanac of each slot (a pair of strings 6-15), dated by string
    // 5. Nothing is dated before a string 5 came, except that an ephemeris
    // takes, when a reference_full_week is given, the four-year interval
    // that puts its day NT nearest that week. A slot whose almanac came
    // only in an MGA-GLO-ALM has that one, its four-year interval string
    // 5's, else the one that puts its day nearest reference_full_week (none
    // given: left out).
    std::vector<gnss::GlonassEphemeris> glonass_ephemerides(int gps_minus_utc_s,
                                                            std::optional<int> reference_full_week = std::nullopt) const;
    std::vector<gnss::GlonassAlmanac> glonass_almanacs(std::optional<int> reference_full_week = std::nullopt) const;

    // The GLONASS-M UT1-UTC of string 14 of frame 5, dated by the string 5
    // before it (day NA of four-year interval N4): one per day, the last
    // heard.
    struct GlonassDatedRotation {
        GlonassDate date;
        GlonassEarthRotation rotation;
    };
    std::vector<GlonassDatedRotation> glonass_earth_rotations() const;

    // What the stream held that was passed over or refused: one line each,
    // naming the message's byte offset ("byte 1234: ..."), the first
    // kept_problems of them; problem_count() counts them all.
    static constexpr std::size_t kept_problems = 1000;
    const std::vector<std::string>& problems() const { return problems_; }
    std::size_t problem_count() const { return problem_count_; }
    // Messages taken, by name ("RXM-SFRBX 55"), and subframes used.
    std::map<std::string, int> messages() const;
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

    void take_frame(const Frame& frame);
    void add_problem(std::string line);
    void problem(const Frame& frame, const std::string& what);
    // "byte 1234 (2023-06-28 08:15:12 GPS)": the frame's offset and the
    // newest GPS time heard by then.
    gnss::Place place(const Frame& frame) const;
    // A problem named with place().
    void dated_problem(const Frame& frame, const std::string& what);
    // Whether an SFRBX svId can be the system's; a line when not.
    bool sv_id_in_range(const Frame& frame, char system, int sv_id);
    void take_sfrbx(const Frame& frame);
    void take_sfrb(const Frame& frame);
    void take_nav_timegps(const Frame& frame);
    void take_nav_pvt(const Frame& frame);
    void take_raw(const Frame& frame);
    std::optional<GpsTime> newest_solution_time() const;
    void take_lnav(const Frame& frame, char system, int prn, const LnavWords& words);
    void note_time(const GpsTime& time);
    void take_glonass(const Frame& frame, int sv_id, int frequency_channel, const std::vector<std::uint32_t>& words);

    void take_galileo(const Frame& frame, int prn, const std::vector<std::uint32_t>& words);
    // Keeps a complete ephemeris unless the same (week, toe, issue) is kept already.
    void keep(const gnss::KeplerianEphemeris& e);
    void take_beidou(const Frame& frame, int prn, const std::vector<std::uint32_t>& words);
    void take_beidou_d2(const D1Subframe& subframe, int prn);
    void take_beidou_almanac_page(const D1Subframe& subframe, int prn, bool d2);
    void take_assistance(const Frame& frame);
    void take_mga_keplerian(const Frame& frame);

    struct GalileoSatellite {
        std::array<std::optional<InavWord>, 5> types;  // the newest word of types 1 to 5
        std::optional<GstTime> time;                   // of the newest type 5 or 0 with the time
        std::array<std::optional<InavWord>, 4> almanac_words;  // the newest of types 7 to 10
        std::string mixed;
    };
    struct GlonassSatellite {
        std::array<std::optional<GlonassString>, 5> strings;  // 1-5 of the frame being heard
        std::uint32_t frame_key = 0;                          // superframe and frame number of those
        std::optional<GlonassString> first_half;              // of an almanac pair
        std::uint32_t first_half_key = 0;
    };

    std::map<std::pair<char, int>, LnavSatellite> lnav_;
    std::map<std::pair<char, int>, std::vector<StoredEphemeris>> ephemerides_;
    std::map<int, LnavAlmanacPage> almanac_;
    std::set<std::pair<int, int>> almanac_pages_heard_;  // (subframe, page)
    std::optional<LnavAlmanacTime> almanac_time_;
    std::map<int, std::pair<int, int>> almanac_week_;  // by SV ID: week and its rollover, from AID-ALM or MGA
    std::set<int> aid_almanac_replies_;
    bool aid_almanac_held_ = false;  // an AID-ALM reply carried an almanac
    std::vector<gnss::KeplerianEphemeris> mga_ephemerides_;  // GPS, Galileo, BeiDou, QZSS, without their week
    std::map<int, GalileoSatellite> galileo_;             // by SVID
    std::map<int, std::array<std::optional<D1Subframe>, 3>> beidou_;  // subframes 1-3 by PRN
    std::map<int, std::array<std::optional<D1Subframe>, 10>> beidou_d2_;  // D2 subframe 1 pages 1-10 by PRN
    // Galileo, BeiDou and QZSS almanacs, week as broadcast: Galileo's own
    // WNa; BeiDou's and QZSS's own only from an MGA message (own_week), else
    // that of their system's page of the almanac's week.
    struct StoredAlmanac {
        gnss::KeplerianEphemeris almanac;
        bool own_week = false;
    };
    std::map<std::pair<char, int>, StoredAlmanac> almanacs_;
    std::optional<D1AlmanacTime> beidou_almanac_time_;
    std::map<int, int> beidou_almanac_health_;  // by PRN, from the health pages
    std::map<int, AlmanacExtensionHeard> beidou_extension_heard_;  // the newest AmEpID, by the PRN that sent it
    std::optional<LnavAlmanacTime> qzss_almanac_time_;  // of the QZSS page of SV ID 51
    std::map<int, GlonassSatellite> glonass_;             // by SFRBX svId
    std::vector<GlonassFrameEphemeris> glonass_ephemerides_;
    std::map<int, std::pair<GlonassString, GlonassString>> glonass_almanac_;  // by slot
    std::map<int, gnss::GlonassAlmanac> mga_glonass_almanac_;                  // by slot, without N4
    std::optional<GlonassDate> glonass_date_;
    std::map<int, GpsTime> solution_times_;  // the newest solution of each full week
    std::optional<int> newest_raw_week_;
    std::map<std::pair<int, int>, GlonassEarthRotation> glonass_rotations_;  // by (N4, NA)
    std::optional<GpsTime> newest_subframe_time_;
    std::vector<std::string> problems_;
    std::size_t problem_count_ = 0;
    const Frame* frame_ = nullptr;  // the frame being taken, while take() runs
    std::map<std::uint16_t, int> messages_;  // by class << 8 | id
    int messages_taken_ = 0;
};

// Every frame of a whole log through a collector.
NavigationCollector collect(std::span<const std::uint8_t> bytes);

} // namespace ubx
