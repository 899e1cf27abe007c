#include "ubx/navigation_collector.h"

#include "orbit/broadcast_ephemeris.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace ubx {
namespace {

std::uint32_t u4(const std::vector<std::uint8_t>& p, std::size_t at) {
    return p[at] | static_cast<std::uint32_t>(p[at + 1]) << 8 | static_cast<std::uint32_t>(p[at + 2]) << 16 |
           static_cast<std::uint32_t>(p[at + 3]) << 24;
}
std::uint16_t u2(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | p[at + 1] << 8);
}

// The week nearest the reference among those congruent modulo `rollover`.
int widened(int week, int rollover, int reference) {
    int ahead = ((week - reference) % rollover + rollover + rollover / 2) % rollover - rollover / 2;
    return reference + ahead;
}

std::string message_name(std::uint8_t message_class, std::uint8_t id) {
    switch (message_class << 8 | id) {
    case class_rxm << 8 | id_rxm_sfrbx: return "RXM-SFRBX";
    case class_rxm << 8 | id_rxm_sfrb: return "RXM-SFRB";
    case class_nav << 8 | id_nav_timegps: return "NAV-TIMEGPS";
    case class_nav << 8 | id_nav_pvt: return "NAV-PVT";
    case class_nav << 8 | id_nav_sat: return "NAV-SAT";
    }
    char name[24];
    std::snprintf(name, sizeof name, "0x%02X 0x%02X", message_class, id);
    return name;
}

// The system letter of an SFRBX gnssId (u-blox M8 interface description,
// "GNSS identifiers").
char system_of_gnss_id(int gnss_id) {
    switch (gnss_id) {
    case 0: return 'G';
    case 1: return 'S';
    case 2: return 'E';
    case 3: return 'C';
    case 5: return 'J';
    case 6: return 'R';
    }
    return '?';
}

std::string satellite_name(char system, int prn) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%02d", system, prn);
    return name;
}

} // namespace

void NavigationCollector::problem(const Frame& frame, const std::string& what) {
    problems_.push_back("byte " + std::to_string(frame.offset) + ": " + what);
}

void NavigationCollector::take(const Frame& frame) {
    switch (frame.kind) {
    case Frame::Kind::bad_checksum:
        problem(frame, "a UBX message (" + message_name(frame.message_class, frame.message_id) +
                           ") with a wrong checksum: passed over");
        return;
    case Frame::Kind::bad_length:
        problem(frame, "a UBX header stating a length of " + std::to_string(frame.stated_length) +
                           " bytes, more than any message: passed over");
        return;
    case Frame::Kind::cut:
        problem(frame, "a UBX message cut short by the end of the log: passed over");
        return;
    case Frame::Kind::message: break;
    }
    ++messages_taken_;
    ++messages_[message_name(frame.message_class, frame.message_id)];
    if (frame.message_class == class_rxm && frame.message_id == id_rxm_sfrbx) take_sfrbx(frame);
    else if (frame.message_class == class_rxm && frame.message_id == id_rxm_sfrb) take_sfrb(frame);
    else if (frame.message_class == class_nav && frame.message_id == id_nav_timegps) take_nav_timegps(frame);
    else if (frame.message_class == class_nav && frame.message_id == id_nav_pvt) take_nav_pvt(frame);
    // NAV-SAT carries only the time of week: it dates nothing by itself.
}

// UBX-RXM-SFRBX: gnssId, svId, sigId, freqId, numWords, chn, version,
// reserved, then numWords 32-bit words (u-blox M8 interface description,
// "UBX-RXM-SFRBX" and "Broadcast navigation data").
void NavigationCollector::take_sfrbx(const Frame& frame) {
    const auto& p = frame.payload;
    if (p.size() < 8 || p.size() != 8 + 4 * static_cast<std::size_t>(p[4])) {
        problem(frame, "an RXM-SFRBX whose length does not match its word count: passed over");
        return;
    }
    char system = system_of_gnss_id(p[0]);
    int prn = p[1];
    std::size_t count = p[4];
    std::vector<std::uint32_t> words(count);
    for (std::size_t i = 0; i < count; ++i) words[i] = u4(p, 8 + 4 * i);

    if (system == 'G' || system == 'J') {
        // Each word: D29* and D30* of the word before in bits 31-30, the
        // 30-bit word in bits 29-0.
        if (count != 10) {
            problem(frame, "an RXM-SFRBX LNAV subframe of " + satellite_name(system, prn) + " with " +
                               std::to_string(count) + " words, not 10: passed over");
            return;
        }
        LnavWords data{};
        for (std::size_t i = 0; i < 10; ++i) {
            bool d29 = (words[i] >> 31) & 1, d30 = (words[i] >> 30) & 1;
            if (!lnav_parity_holds(words[i] & 0x3FFFFFFF, d29, d30)) {
                problem(frame, "an RXM-SFRBX subframe of " + satellite_name(system, prn) + " fails the parity of word " +
                                   std::to_string(i + 1) + ": dropped");
                return;
            }
            data[i] = lnav_data_bits(words[i] & 0x3FFFFFFF, d30);
        }
        // QZSS L1C/A satellites are numbered 193.. in some firmware.
        if (system == 'J' && prn >= 193) prn -= 192;
        take_lnav(frame, system, prn, data);
    }
}

// UBX-RXM-SFRB (u-blox 5 and 6): chn, svid, ten 32-bit words of a GPS
// subframe. The receivers send each word's 24 data bits (bits 23-0, bits
// 31-24 undefined) after checking its parity themselves; a word that
// still holds its 30 bits (the preamble in bits 29-22 of the first) has its
// parity checked here.
void NavigationCollector::take_sfrb(const Frame& frame) {
    const auto& p = frame.payload;
    if (p.size() != 42) {
        problem(frame, "an RXM-SFRB of " + std::to_string(p.size()) + " bytes, not 42: passed over");
        return;
    }
    int prn = p[1];
    if (prn < 1 || prn > 32) return;  // SBAS subframes
    std::array<std::uint32_t, 10> words{};
    for (std::size_t i = 0; i < 10; ++i) words[i] = u4(p, 2 + 4 * i);
    LnavWords data{};
    bool thirty_bits = ((words[0] >> 22) & 0xFF) == lnav_preamble && ((words[0] >> 16) & 0xFF) != lnav_preamble;
    if (thirty_bits) {
        bool d29 = false, d30 = false;  // the last word of a subframe ends in 00
        for (std::size_t i = 0; i < 10; ++i) {
            std::uint32_t word = words[i] & 0x3FFFFFFF;
            if (!lnav_parity_holds(word, d29, d30)) {
                problem(frame, "an RXM-SFRB subframe of " + satellite_name('G', prn) + " fails the parity of word " +
                                   std::to_string(i + 1) + ": dropped");
                return;
            }
            data[i] = lnav_data_bits(word, d30);
            d29 = (word >> 1) & 1;
            d30 = word & 1;
        }
    } else {
        for (std::size_t i = 0; i < 10; ++i) data[i] = words[i] & 0xFFFFFF;
    }
    if (!lnav_header(data)) {
        problem(frame, "an RXM-SFRB subframe of " + satellite_name('G', prn) +
                           " without the preamble or a subframe number 1-5: dropped");
        return;
    }
    take_lnav(frame, 'G', prn, data);
}

void NavigationCollector::take_lnav(const Frame& frame, char system, int prn, const LnavWords& words) {
    auto header = lnav_header(words);
    if (!header) {
        problem(frame, "a subframe of " + satellite_name(system, prn) +
                           " without the preamble or a subframe number 1-5: dropped");
        return;
    }
    double start_s = header->tow_count * 6.0 - 6.0;  // this subframe began 6 s before the TOW count's instant
    if (header->tow_count >= 100800 || start_s < 0) {
        problem(frame, "a subframe of " + satellite_name(system, prn) + " with a TOW count beyond the week: dropped");
        return;
    }
    LnavSatellite& s = lnav_[{system, prn}];
    switch (header->subframe) {
    case 1: {
        s.clock = lnav_clock(words);
        s.clock_tow_s = start_s;
        if (system == 'G') note_time({s.clock->week_10bit, start_s, false});
        break;
    }
    case 2: s.orbit_2 = lnav_orbit_2(words); break;
    case 3: s.orbit_3 = lnav_orbit_3(words); break;
    default: {
        if (system != 'G') return;  // QZSS pages carry QZSS's own almanac
        int page = static_cast<int>(std::fmod(std::floor(start_s / 30.0), 25.0)) + 1;
        int sv_id = lnav_page_sv_id(words);
        bool almanac_page = header->subframe == 5 ? page <= 24 : (page >= 2 && page <= 10 && page != 6);
        if (almanac_page || page == 25) almanac_pages_heard_.insert({header->subframe, page});
        if (sv_id >= 1 && sv_id <= 32) almanac_[sv_id] = lnav_almanac_page(words);
        if (header->subframe == 5 && sv_id == 51) almanac_time_ = lnav_almanac_time(words);
        return;
    }
    }
    if (!s.clock || !s.orbit_2 || !s.orbit_3) return;
    auto e = lnav_ephemeris(system, prn, *s.clock, *s.orbit_2, *s.orbit_3, s.clock->week_10bit, s.clock_tow_s);
    if (!e) {
        s.mixed = "subframes 1 to 3 of different issues of data (IODC " + std::to_string(s.clock->iodc) +
                  ", IODE " + std::to_string(s.orbit_2->iode) + " and " + std::to_string(s.orbit_3->iode) + ")";
        return;
    }
    s.mixed.clear();
    // An orbit below the Earth's surface (sqrt(A) under 2526 m^1/2) is no
    // satellite's: the subframes are damaged however their parity held.
    if (!(e->sqrt_a_m >= 2526)) {
        problem(frame, "the ephemeris of " + satellite_name(system, prn) + " gives no orbit (SQRT(A) " +
                           std::to_string(e->sqrt_a_m) + "): dropped");
        return;
    }
    auto& stored = ephemerides_[{system, prn}];
    bool known = std::any_of(stored.begin(), stored.end(), [&](const StoredEphemeris& old) {
        return old.ephemeris.week % 1024 == e->week % 1024 && old.ephemeris.toe_s == e->toe_s &&
               old.ephemeris.iode == e->iode;
    });
    if (!known) stored.push_back({*e});
}

// UBX-NAV-TIMEGPS: iTOW (ms), fTOW, week, leapS, valid (bit 0 TOW, bit 1
// week), tAcc.
void NavigationCollector::take_nav_timegps(const Frame& frame) {
    const auto& p = frame.payload;
    if (p.size() != 16) {
        problem(frame, "a NAV-TIMEGPS of " + std::to_string(p.size()) + " bytes, not 16: passed over");
        return;
    }
    if ((p[11] & 3) != 3) return;
    int week = static_cast<std::int16_t>(u2(p, 8));
    double tow = u4(p, 0) / 1000.0;
    if (week < 0 || tow >= 604800) return;
    note_time({week, tow, true});
}

// UBX-NAV-PVT: iTOW (ms), then the UTC date and time, valid bits 0 (date)
// and 1 (time). The week is the one that the UTC instant less the GPS time
// of week begins (GPS-UTC is seconds, never half a week).
void NavigationCollector::take_nav_pvt(const Frame& frame) {
    const auto& p = frame.payload;
    if (p.size() != 92 && p.size() != 84) {
        problem(frame, "a NAV-PVT of " + std::to_string(p.size()) + " bytes, not 92: passed over");
        return;
    }
    if ((p[11] & 3) != 3) return;
    using namespace std::chrono;
    year_month_day date{year{u2(p, 4)}, month{p[6]}, day{p[7]}};
    if (!date.ok() || p[8] > 23 || p[9] > 59 || p[10] > 60) return;
    double utc_s = static_cast<double>((sys_days(date) - sys_days(year{1980} / January / 6)).count()) * 86400.0 +
                   p[8] * 3600.0 + p[9] * 60.0 + p[10];
    double tow = u4(p, 0) / 1000.0;
    if (tow >= 604800 || utc_s < 0) return;
    note_time({static_cast<int>(std::lround((utc_s - tow) / 604800.0)), tow, true});
}

void NavigationCollector::note_time(const GpsTime& time) {
    std::optional<GpsTime>& newest = time.full ? newest_solution_time_ : newest_subframe_time_;
    auto value = [](const GpsTime& t) { return t.week * 604800.0 + t.seconds_of_week; };
    // Broadcast weeks roll over: the one heard last is the newest.
    if (!newest || !time.full || value(time) >= value(*newest)) newest = time;
}

std::optional<GpsTime> NavigationCollector::newest_gps_time() const {
    return newest_solution_time_ ? newest_solution_time_ : newest_subframe_time_;
}

std::optional<int> NavigationCollector::full_gps_week() const {
    if (!newest_solution_time_) return std::nullopt;
    return newest_solution_time_->week;
}

std::optional<int> NavigationCollector::broadcast_gps_week() const {
    if (!newest_subframe_time_) return std::nullopt;
    return newest_subframe_time_->week;
}

std::map<char, std::set<int>> NavigationCollector::complete_ephemerides() const {
    std::map<char, std::set<int>> complete;
    for (const auto& [satellite, stored] : ephemerides_)
        if (!stored.empty()) complete[satellite.first].insert(satellite.second);
    for (const auto& e : glonass_ephemerides_) complete['R'].insert(e.slot);
    return complete;
}

std::map<std::pair<char, int>, std::string> NavigationCollector::mixed_issues() const {
    std::map<std::pair<char, int>, std::string> mixed;
    for (const auto& [satellite, s] : lnav_)
        if (!s.mixed.empty() && !ephemerides_.count(satellite)) mixed[satellite] = s.mixed;
    return mixed;
}

std::vector<gnss::KeplerianEphemeris> NavigationCollector::ephemerides(int reference_full_week) const {
    std::vector<gnss::KeplerianEphemeris> all;
    for (const auto& [satellite, stored] : ephemerides_)
        for (const StoredEphemeris& s : stored) {
            gnss::KeplerianEphemeris e = s.ephemeris;
            e.week = widened(e.week, 1024, reference_full_week);
            all.push_back(e);
        }
    auto order = [](const gnss::KeplerianEphemeris& e) {
        return std::make_tuple(std::string_view("GJEC").find(e.system), e.prn, orbit::reference_gps_seconds(e));
    };
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
    return all;
}

std::vector<yuma::AlmanacRecord> NavigationCollector::gps_almanac(int reference_full_week) const {
    int week = almanac_time_ ? widened(almanac_time_->week_8bit, 256, reference_full_week) : reference_full_week;
    std::vector<yuma::AlmanacRecord> records;
    for (const auto& [sv_id, page] : almanac_)
        if (page.sqrt_a != 0) records.push_back(almanac_record(page, week));
    return records;
}

NavigationCollector collect(std::span<const std::uint8_t> bytes) {
    NavigationCollector collector;
    for (const Frame& frame : decode_all(bytes)) collector.take(frame);
    return collector;
}

} // namespace ubx
