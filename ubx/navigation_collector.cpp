#include "ubx/navigation_collector.h"

#include "gnss/system.h"
#include "gnss/broadcast_orbit.h"
#include "time/gnss_weeks.h"
#include "time/time_scales.h"
#include "ubx/configuration.h"
#include "ubx/little_endian.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace ubx {
namespace {

// The week nearest the reference among those congruent modulo `rollover`.
int widened(int week, int rollover, int reference) {
    int ahead = ((week - reference) % rollover + rollover + rollover / 2) % rollover - rollover / 2;
    return reference + ahead;
}

std::string message_name(std::uint8_t message_class, std::uint8_t id) { return ubx::message_name({message_class, id}); }

// A time of the week, seconds: a field that can hold more is damaged beyond it.
bool within_week(double seconds) { return seconds >= 0 && seconds < 604800; }

std::string satellite_name(char system, int prn) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%02d", system, prn);
    return name;
}

// The GLONASS four-year interval (1 for 1996..1999) that puts day
// `day_in_four_years` of it nearest the middle of a GPS week.
int four_year_interval_near(int day_in_four_years, int full_gps_week) {
    using namespace std::chrono;
    constexpr int days_in_four_years = 1461;
    auto middle = sys_days(year{1980} / January / 6) + days(7 * full_gps_week + 3);
    auto from_1996 = (middle - sys_days(year{1996} / January / 1)).count() - (day_in_four_years - 1);
    return static_cast<int>(std::floor(static_cast<double>(from_1996) / days_in_four_years + 0.5)) + 1;
}

} // namespace

void NavigationCollector::add_problem(std::string line) {
    ++problem_count_;
    if (problems_.size() < kept_problems) problems_.push_back(std::move(line));
}

void NavigationCollector::problem(const Frame& frame, const std::string& what) {
    add_problem("byte " + std::to_string(frame.offset) + ": " + what);
}

gnss::Place NavigationCollector::place(const Frame& frame) const {
    auto time = newest_gps_time();
    if (!time) return gnss::Place::at_byte(frame.offset, "");
    if (!time->full) {
        char tow[48];
        std::snprintf(tow, sizeof tow, "GPS time of week %.0f s", std::floor(time->seconds_of_week));
        return gnss::Place::at_byte(frame.offset, tow);
    }
    time_scale::Instant at = time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(time->week) * 604800 +
                             static_cast<time_scale::Instant>(std::floor(time->seconds_of_week));
    return gnss::Place::at_byte(frame.offset, time_scale::date_time_text(at) + " GPS");
}

void NavigationCollector::dated_problem(const Frame& frame, const std::string& what) {
    if (problems_.size() < kept_problems) add_problem(place(frame).text() + ": " + what);
    else ++problem_count_;
}

// The svIds of RXM-SFRBX (u-blox M8 interface description, "Satellite
// numbering"): GPS 1-32, Galileo 1-36, BeiDou 1-63, QZSS 1-10 (193-202 in
// some firmware), GLONASS slots 1-32 or 255 (slot not yet known).
bool NavigationCollector::sv_id_in_range(const Frame& frame, char system, int sv_id) {
    std::pair<int, int> range{1, 32};
    switch (system) {
    case 'E': range = {1, 36}; break;
    case 'C': range = {1, 63}; break;
    case 'J': range = {1, 10}; break;
    case 'R': range = {1, 32}; break;
    case 'G': break;
    default: return true;  // not read
    }
    if (sv_id >= range.first && sv_id <= range.second) return true;
    if ((system == 'J' && sv_id >= 193 && sv_id <= 202) || (system == 'R' && sv_id == 255)) return true;
    dated_problem(frame, "an RXM-SFRBX of " + gnss::system_name(system) + " svId " + std::to_string(sv_id) + ", outside " +
                             std::to_string(range.first) + ".." + std::to_string(range.second) + ": passed over");
    return false;
}

void NavigationCollector::take(const Frame& frame) {
    frame_ = &frame;
    take_frame(frame);
    frame_ = nullptr;
}

void NavigationCollector::take_frame(const Frame& frame) {
    // A log of nothing but damaged frames is counted, not kept line by line.
    if (frame.kind != Frame::Kind::message && problems_.size() >= kept_problems) {
        ++problem_count_;
        return;
    }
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
    ++messages_[static_cast<std::uint16_t>(frame.message_class << 8 | frame.message_id)];
    if (frame.message_class == class_rxm && frame.message_id == id_rxm_sfrbx) take_sfrbx(frame);
    else if (frame.message_class == class_rxm && frame.message_id == id_rxm_sfrb) take_sfrb(frame);
    else if (frame.message_class == class_nav && frame.message_id == id_nav_timegps) take_nav_timegps(frame);
    else if (frame.message_class == class_nav && frame.message_id == id_nav_pvt) take_nav_pvt(frame);
    else if (frame.message_class == class_rxm && (frame.message_id == id_rxm_raw || frame.message_id == id_rxm_rawx))
        take_raw(frame);
    else if (frame.message_class == class_aid || frame.message_class == class_mga) take_assistance(frame);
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
    if (!sv_id_in_range(frame, system, prn)) return;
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
    } else if (system == 'E') {
        if (count < 8) {
            problem(frame, "an RXM-SFRBX Galileo page with " + std::to_string(count) + " words, not 8: passed over");
            return;
        }
        take_galileo(frame, prn, words);
    } else if (system == 'C') {
        if (count != 10) {
            problem(frame, "an RXM-SFRBX BeiDou subframe with " + std::to_string(count) + " words, not 10: passed over");
            return;
        }
        take_beidou(frame, prn, words);
    } else if (system == 'R') {
        if (count != 4) {
            problem(frame, "an RXM-SFRBX GLONASS string with " + std::to_string(count) + " words, not 4: passed over");
            return;
        }
        // freqId is the carrier channel plus 7.
        take_glonass(frame, prn, static_cast<int>(p[3]) - 7, words);
    }
}

// Strings 1 to 5 of one frame are kept together (the frame known by word
// 4: superframe number in bits 31-16, frame number in bits 7-0); each
// almanac pair is a string 6, 8, 10, 12 or 14 and the next one of the same
// frame (frame 5's strings 14 and 15 carry no almanac).
void NavigationCollector::take_glonass(const Frame& frame, int sv_id, int frequency_channel,
                                       const std::vector<std::uint32_t>& words) {
    GlonassString string = glonass_string(words[0], words[1], words[2]);
    std::string name = "GLONASS string " + std::to_string(string.number) + " of " + satellite_name('R', sv_id);
    if (!glonass_hamming_holds(string)) {
        problem(frame, "a " + name + " fails its Hamming code: dropped");
        return;
    }
    if (frequency_channel < -7 || frequency_channel > 13) {
        dated_problem(frame, "a " + name + " on the channel " + std::to_string(frequency_channel) +
                                 ", outside -7..+13: dropped");
        return;
    }
    std::uint32_t key = words[3];
    int frame_number = static_cast<int>(key & 0xFF);
    GlonassSatellite& s = glonass_[sv_id];
    if (string.number >= 1 && string.number <= 5) {
        if (key != s.frame_key) s.strings = {};
        s.frame_key = key;
        s.strings[static_cast<std::size_t>(string.number - 1)] = string;
        if (string.number == 5) {
            // N^A counts the days of a four-year interval (1..1461), N4
            // the intervals from 1996 (1..31; 0 is none).
            GlonassDate date = glonass_date(string);
            if (date.almanac_day < 1 || date.almanac_day > 1461)
                dated_problem(frame, "a " + name + " dates the almanac on day " + std::to_string(date.almanac_day) +
                                         ", outside 1..1461: left out");
            else if (date.four_year_interval == 0)
                dated_problem(frame, "a " + name + " gives the four-year interval N4 as 0: left out");
            else
                glonass_date_ = date;
        }
        if (string.number <= 4 && s.strings[0] && s.strings[1] && s.strings[2] && s.strings[3]) {
            auto e = glonass_ephemeris({*s.strings[0], *s.strings[1], *s.strings[2], *s.strings[3]}, frequency_channel);
            if (!e) return;
            if (sv_id >= 1 && sv_id <= 24) e->record.slot = e->slot = sv_id;
            e->record.place = place(frame);
            // A frame repeated whole is one ephemeris; one that differs in
            // its state is kept beside it, for the checks to judge.
            bool known = std::any_of(glonass_ephemerides_.begin(), glonass_ephemerides_.end(), [&](const auto& old) {
                return old.slot == e->slot && old.tb_minutes == e->tb_minutes &&
                       old.day_in_four_years == e->day_in_four_years &&
                       old.record.position_km == e->record.position_km &&
                       old.record.velocity_km_per_s == e->record.velocity_km_per_s;
            });
            if (!known) glonass_ephemerides_.push_back(*e);
        }
        return;
    }
    if (frame_number == 5 && string.number == 14 && glonass_date_)
        glonass_rotations_.insert_or_assign(std::pair{glonass_date_->four_year_interval, glonass_date_->almanac_day},
                                            glonass_earth_rotation(string));
    if (string.number < 6 || (frame_number == 5 && string.number >= 14)) return;
    if (string.number % 2 == 0) {
        s.first_half = string;
        s.first_half_key = key;
        return;
    }
    if (!s.first_half || s.first_half_key != key || s.first_half->number != string.number - 1) return;
    int slot = static_cast<int>(s.first_half->unsigned_field(77, 73));
    int channel = glonass_almanac(*s.first_half, string, {}).frequency_channel;
    if (slot >= 1 && slot <= 24 && channel > 13)
        dated_problem(frame, "the GLONASS almanac of " + satellite_name('R', slot) + " from " +
                                 satellite_name('R', sv_id) + " gives the channel " + std::to_string(channel) +
                                 ", outside -7..+13: left out");
    else if (slot >= 1 && slot <= 24)
        glonass_almanac_.insert_or_assign(slot, std::pair{*s.first_half, string});
    s.first_half.reset();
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
        if (system == 'J' && lnav_data_id(words) == qzss_data_id) {
            LnavAlmanacPage page = lnav_almanac_page(words);
            if (auto a = qzss_almanac(page)) almanacs_.insert_or_assign(std::pair{'J', a->prn}, StoredAlmanac{*a});
            if (page.prn == 51) qzss_almanac_time_ = lnav_almanac_time(words);
            return;
        }
        if (system != 'G') return;  // the GPS almanac as GPS satellites send it
        int page = static_cast<int>(std::fmod(std::floor(start_s / 30.0), 25.0)) + 1;
        int sv_id = lnav_page_sv_id(words);
        bool almanac_page = header->subframe == 5 ? page <= 24 : (page >= 2 && page <= 10 && page != 6);
        if (almanac_page || page == 25) almanac_pages_heard_.insert({header->subframe, page});
        if (sv_id >= 1 && sv_id <= 32) {
            almanac_[sv_id] = lnav_almanac_page(words);
            almanac_week_.erase(sv_id);
        }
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
    keep(*e);
}

void NavigationCollector::take_galileo(const Frame& frame, int prn, const std::vector<std::uint32_t>& words) {
    std::array<std::uint32_t, 8> pair{};
    std::copy(words.begin(), words.begin() + 8, pair.begin());
    std::string why;
    auto word = inav_word(pair, why);
    if (!word) {
        if (why != "an alert page") problem(frame, "a Galileo I/NAV page of " + satellite_name('E', prn) + " with " + why + ": dropped");
        return;
    }
    // sigId (receivers of protocol 27 on; 0 before): 5 and 6 are E5b I and Q.
    word->e5b = frame.payload[2] == 5 || frame.payload[2] == 6;
    GalileoSatellite& s = galileo_[prn];
    if (auto time = inav_time(*word)) s.time = time;
    if (word->type >= 7 && word->type <= 10) {
        s.almanac_words[static_cast<std::size_t>(word->type - 7)] = word;
        for (const gnss::KeplerianEphemeris& a : inav_almanacs(s.almanac_words))
            almanacs_.insert_or_assign(std::pair{'E', a.prn}, StoredAlmanac{a, true});
        return;
    }
    if (word->type >= 1 && word->type <= 5) s.types[static_cast<std::size_t>(word->type - 1)] = word;
    for (const auto& t : s.types)
        if (!t) return;
    if (!s.time) return;
    auto e = inav_ephemeris(prn, {*s.types[0], *s.types[1], *s.types[2], *s.types[3], *s.types[4]}, *s.time);
    if (!e) {
        s.mixed = "word types 1 to 4 of different IODnav (" + std::to_string(inav_iodnav(*s.types[0])) + ", " +
                  std::to_string(inav_iodnav(*s.types[1])) + ", " + std::to_string(inav_iodnav(*s.types[2])) + ", " +
                  std::to_string(inav_iodnav(*s.types[3])) + ")";
        return;
    }
    s.mixed.clear();
    keep(*e);
}

// D1 subframes 1 to 3 of one frame, and the almanac pages of subframes 4
// and 5; of D2 (geostationary satellites) the ten pages of subframe 1 that
// carry the ephemeris. Both are framed and coded alike.
void NavigationCollector::take_beidou(const Frame& frame, int prn, const std::vector<std::uint32_t>& words) {
    std::array<std::uint32_t, 10> w{};
    std::copy(words.begin(), words.end(), w.begin());
    std::string name = std::string("a BeiDou ") + (sends_d1(prn) ? "D1" : "D2") + " subframe of " + satellite_name('C', prn);
    if (!d1_bch_holds(w)) {
        problem(frame, name + " fails its BCH code: dropped");
        return;
    }
    auto subframe = d1_subframe(w);
    if (!subframe) {
        problem(frame, name + " without its preamble: dropped");
        return;
    }
    if (!sends_d1(prn)) {
        take_beidou_d2(*subframe, prn);
        return;
    }
    if (subframe->subframe == 4 || subframe->subframe == 5) {
        take_beidou_almanac_page(*subframe, prn, false);
        return;
    }
    if (subframe->subframe < 1 || subframe->subframe > 3) return;
    auto& s = beidou_[prn];
    s[static_cast<std::size_t>(subframe->subframe - 1)] = *subframe;
    if (!s[0] || !s[1] || !s[2]) return;
    if (auto e = d1_ephemeris(prn, *s[0], *s[1], *s[2])) keep(*e);
}

// An almanac page of D1 subframes 4 and 5 or of D2 subframe 5: an almanac,
// the almanac's week, or the health of the almanacs. The pages of PRN 31-63
// count only where the same satellite's AmEpID, heard in the same round of
// pages, announces them.
void NavigationCollector::take_beidou_almanac_page(const D1Subframe& subframe, int prn, bool d2) {
    if (auto id = d1_almanac_extension_id(subframe, d2)) beidou_extension_heard_[prn] = {subframe.sow, *id};
    auto heard = beidou_extension_heard_.find(prn);
    bool extension = heard != beidou_extension_heard_.end() &&
                     almanac_extension_announced(heard->second, subframe.sow, d2);
    if (auto time = d1_almanac_time(subframe, d2)) beidou_almanac_time_ = time;
    if (auto a = d1_almanac(subframe, d2, extension))
        almanacs_.insert_or_assign(std::pair{'C', a->prn}, StoredAlmanac{*a});
    for (auto [of, health] : d1_almanac_health(subframe, d2, extension)) beidou_almanac_health_[of] = health;
}

// The pages of D2 subframe 1 are kept by page number; page 10 completes a
// pass when the nine before it are of the same one (d2_ephemeris checks).
// Subframe 5 carries the almanac pages.
void NavigationCollector::take_beidou_d2(const D1Subframe& subframe, int prn) {
    if (subframe.subframe == 5) {
        take_beidou_almanac_page(subframe, prn, true);
        return;
    }
    int page = d2_page_number(subframe);
    if (subframe.subframe != 1 || page < 1 || page > 10) return;
    auto& pages = beidou_d2_[prn];
    pages[static_cast<std::size_t>(page - 1)] = subframe;
    if (page != 10) return;
    std::array<D1Subframe, 10> pass;
    for (std::size_t i = 0; i < 10; ++i) {
        if (!pages[i]) return;
        pass[i] = *pages[i];
    }
    if (auto e = d2_ephemeris(prn, pass)) keep(*e);
}

void NavigationCollector::keep(const gnss::KeplerianEphemeris& e) {
    std::string name = satellite_name(e.system, e.prn);
    // An orbit below the Earth's surface (sqrt(A) under 2526 m^1/2) is no
    // satellite's: the subframes are damaged however their parity held.
    if (!(e.sqrt_a_m >= 2526)) {
        add_problem("the ephemeris of " + name + " gives no orbit (SQRT(A) " + std::to_string(e.sqrt_a_m) +
                            "): dropped");
        return;
    }
    // Reference times beyond the week: damaged likewise.
    if (!within_week(e.toe_s) || !within_week(e.toc_s)) {
        add_problem("the ephemeris of " + name + " gives a reference time beyond the week: dropped");
        return;
    }
    auto& stored = ephemerides_[{e.system, e.prn}];
    bool known = std::any_of(stored.begin(), stored.end(), [&](const StoredEphemeris& old) {
        return old.ephemeris.week == e.week && old.ephemeris.toe_s == e.toe_s && old.ephemeris.iode == e.iode;
    });
    if (known) return;
    stored.push_back({e});
    if (frame_) stored.back().ephemeris.place = place(*frame_);
}

void NavigationCollector::take_assistance(const Frame& frame) {
    const auto& p = frame.payload;
    if (frame.message_class == class_aid && frame.message_id == id_aid_alm) {
        auto a = aid_almanac(p);
        if (a && (a->sv_id < 1 || a->sv_id > 32)) {
            dated_problem(frame, "an AID-ALM of svId " + std::to_string(a->sv_id) + ", outside 1..32: passed over");
            return;
        }
        if (!a) {
            problem(frame, "an AID-ALM of " + std::to_string(p.size()) + " bytes that holds no GPS almanac: passed over");
            return;
        }
        aid_almanac_replies_.insert(a->sv_id);
        if (!a->page) return;
        aid_almanac_held_ = true;
        almanac_[a->sv_id] = *a->page;
        almanac_week_[a->sv_id] = {a->week, 1024};
    } else if (frame.message_class == class_aid && frame.message_id == id_aid_eph) {
        auto e = aid_ephemeris(p);
        if (e && (e->sv_id < 1 || e->sv_id > 32)) {
            dated_problem(frame, "an AID-EPH of svId " + std::to_string(e->sv_id) + ", outside 1..32: passed over");
            return;
        }
        if (!e) {
            problem(frame, "an AID-EPH of " + std::to_string(p.size()) + " bytes that holds no GPS ephemeris: passed over");
            return;
        }
        for (const LnavWords& words : e->subframes) take_lnav(frame, 'G', e->sv_id, words);
    } else if (frame.message_class == class_mga && frame.message_id == id_mga_gps && !p.empty()) {
        if (p[0] == mga_type_ephemeris) {
            auto e = mga_gps_ephemeris(p, 0);
            if (e && (e->prn < 1 || e->prn > 32)) {
                dated_problem(frame, "an MGA-GPS-EPH of svId " + std::to_string(e->prn) + ", outside 1..32: passed over");
                return;
            }
            if (!e) {
                problem(frame, "an MGA-GPS-EPH of " + std::to_string(p.size()) + " bytes: passed over");
                return;
            }
            if (!(e->sqrt_a_m >= 2526) || !within_week(e->toe_s) || !within_week(e->toc_s)) {
                problem(frame, "the MGA-GPS-EPH of " + satellite_name('G', e->prn) + " gives no orbit: dropped");
                return;
            }
            mga_ephemerides_.push_back(*e);
            mga_ephemerides_.back().place = place(frame);
        } else if (p[0] == mga_type_almanac) {
            auto a = mga_gps_almanac(p);
            if (a && (a->page.prn < 1 || a->page.prn > 32)) {
                dated_problem(frame, "an MGA-GPS-ALM of svId " + std::to_string(a->page.prn) +
                                         ", outside 1..32: passed over");
                return;
            }
            if (!a) {
                problem(frame, "an MGA-GPS-ALM of " + std::to_string(p.size()) + " bytes: passed over");
                return;
            }
            almanac_[a->page.prn] = a->page;
            almanac_week_[a->page.prn] = {a->week_8bit, 256};
        }
    } else if (frame.message_class == class_mga &&
               (frame.message_id == id_mga_gal || frame.message_id == id_mga_bds || frame.message_id == id_mga_qzss)) {
        take_mga_keplerian(frame);
    } else if (frame.message_class == class_mga && frame.message_id == id_mga_glo && !p.empty() &&
               p[0] == mga_type_almanac) {
        auto a = mga_glonass_almanac(p);
        if (a && (a->slot < 1 || a->slot > 24)) {
            dated_problem(frame, "an MGA-GLO-ALM of svId " + std::to_string(a->slot) + ", outside 1..24: passed over");
            return;
        }
        if (a && (a->day_in_four_years < 1 || a->day_in_four_years > 1461)) {
            dated_problem(frame, "an MGA-GLO-ALM of " + satellite_name('R', a->slot) + " dates the almanac on day " +
                                     std::to_string(a->day_in_four_years) + ", outside 1..1461: passed over");
            return;
        }
        if (a && (a->frequency_channel < -7 || a->frequency_channel > 13)) {
            dated_problem(frame, "an MGA-GLO-ALM of " + satellite_name('R', a->slot) + " gives the channel " +
                                     std::to_string(a->frequency_channel) + ", outside -7..+13: passed over");
            return;
        }
        if (!a) {
            problem(frame, "an MGA-GLO-ALM of " + std::to_string(p.size()) + " bytes that holds no GLONASS almanac: "
                           "passed over");
            return;
        }
        mga_glonass_almanac_.insert_or_assign(a->slot, *a);
    }
}

// UBX-MGA-GAL, -BDS and -QZSS: their -EPH kept as MGA-GPS-EPH are (dated
// by the reference week), their -ALM as the broadcast almanac pages with
// their own week. Messages of the other types (health, UTC, ionosphere)
// are passed over silently.
void NavigationCollector::take_mga_keplerian(const Frame& frame) {
    const auto& p = frame.payload;
    if (p.empty() || (p[0] != mga_type_ephemeris && p[0] != mga_type_almanac)) return;
    bool ephemeris = p[0] == mga_type_ephemeris;
    std::optional<gnss::KeplerianEphemeris> e;
    if (frame.message_id == id_mga_gal) e = ephemeris ? mga_galileo_ephemeris(p) : mga_galileo_almanac(p);
    else if (frame.message_id == id_mga_bds) e = ephemeris ? mga_beidou_ephemeris(p) : mga_beidou_almanac(p);
    else e = ephemeris ? mga_qzss_ephemeris(p) : mga_qzss_almanac(p);
    std::string name = message_name(frame.message_class, frame.message_id) + (ephemeris ? "-EPH" : "-ALM");
    int highest_prn = frame.message_id == id_mga_gal ? 36 : frame.message_id == id_mga_bds ? 63 : 10;
    if (e && (e->prn < 1 || e->prn > highest_prn)) {
        dated_problem(frame, "an " + name + " of svId " + std::to_string(e->prn) + ", outside 1.." +
                                 std::to_string(highest_prn) + ": passed over");
        return;
    }
    if (!e) {
        problem(frame, "an " + name + " of " + std::to_string(p.size()) + " bytes: passed over");
        return;
    }
    if (!(e->sqrt_a_m >= 2526) || !(e->eccentricity < 1) || !within_week(e->toe_s) || !within_week(e->toc_s)) {
        problem(frame, "the " + name + " of " + satellite_name(e->system, e->prn) + " gives no orbit: dropped");
        return;
    }
    if (ephemeris) {
        mga_ephemerides_.push_back(*e);
        mga_ephemerides_.back().place = place(frame);
    }
    else almanacs_.insert_or_assign(std::pair{e->system, e->prn}, StoredAlmanac{*e, true});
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

namespace {

double time_value(const GpsTime& t) { return t.week * 604800.0 + t.seconds_of_week; }

// A full week and a 10-bit broadcast week agree when they are the same week
// or neighbours (a log that runs over a week's end), modulo 1024.
bool weeks_agree(int full_week, int week_10bit) {
    int apart = ((full_week - week_10bit) % 1024 + 1024) % 1024;
    return apart <= 1 || apart == 1023;
}

} // namespace

void NavigationCollector::note_time(const GpsTime& time) {
    if (!time.full) {
        // Broadcast weeks roll over: the one heard last is the newest.
        newest_subframe_time_ = time;
        return;
    }
    auto& newest = solution_times_[time.week];
    if (time_value(time) >= time_value(newest)) newest = time;
}

std::optional<GpsTime> NavigationCollector::newest_solution_time() const {
    if (solution_times_.empty()) return std::nullopt;
    if (!newest_subframe_time_) return solution_times_.rbegin()->second;
    // The newest of the weeks that agree with the broadcast week.
    for (auto at = solution_times_.rbegin(); at != solution_times_.rend(); ++at)
        if (weeks_agree(at->first, newest_subframe_time_->week)) return at->second;
    return std::nullopt;
}

std::optional<std::string> NavigationCollector::solution_week_disagreement() const {
    if (!newest_subframe_time_) return std::nullopt;
    std::string weeks;
    for (const auto& [week, time] : solution_times_)
        if (!weeks_agree(week, newest_subframe_time_->week)) weeks += (weeks.empty() ? "" : ", ") + std::to_string(week);
    if (weeks.empty()) return std::nullopt;
    return "the navigation solution's GPS week " + weeks + " disagrees with the subframes' week " +
           std::to_string(newest_subframe_time_->week) + " (of 1024): passed over";
}

// UBX-RXM-RAW (u-blox 5 and 6): iTOW (I4, ms), week (I2); UBX-RXM-RAWX:
// rcvTow (R8, s), week (U2). Each the receiver's full GPS week of its
// measurements.
void NavigationCollector::take_raw(const Frame& frame) {
    const auto& p = frame.payload;
    bool rawx = frame.message_id == id_rxm_rawx;
    if (p.size() < (rawx ? 16u : 8u)) return;
    int week = rawx ? u2(p, 8) : static_cast<std::int16_t>(u2(p, 4));
    if (week <= 0) return;
    if (!newest_raw_week_ || week > *newest_raw_week_) newest_raw_week_ = week;
}

std::map<std::string, int> NavigationCollector::messages() const {
    std::map<std::string, int> named;
    for (auto [key, count] : messages_)
        named[message_name(static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key & 0xFF))] += count;
    return named;
}

std::optional<GpsTime> NavigationCollector::newest_gps_time() const {
    auto solution = newest_solution_time();
    return solution ? solution : newest_subframe_time_;
}

std::optional<int> NavigationCollector::full_gps_week() const {
    auto solution = newest_solution_time();
    if (!solution) return std::nullopt;
    return solution->week;
}

std::optional<int> NavigationCollector::broadcast_gps_week() const {
    if (!newest_subframe_time_) return std::nullopt;
    return newest_subframe_time_->week;
}

std::map<char, std::set<int>> NavigationCollector::complete_ephemerides() const {
    std::map<char, std::set<int>> complete;
    for (const auto& [satellite, stored] : ephemerides_)
        if (!stored.empty()) complete[satellite.first].insert(satellite.second);
    for (const auto& e : mga_ephemerides_) complete[e.system].insert(e.prn);
    for (const auto& e : glonass_ephemerides_) complete['R'].insert(e.slot);
    return complete;
}

std::vector<gnss::GlonassEphemeris> NavigationCollector::glonass_ephemerides(
    int gps_minus_utc_s, std::optional<int> reference_full_week) const {
    std::vector<gnss::GlonassEphemeris> dated;
    if (!glonass_date_ && !reference_full_week) return dated;
    for (const GlonassFrameEphemeris& e : glonass_ephemerides_) {
        gnss::GlonassEphemeris r = e.record;
        int interval = glonass_date_ ? glonass_date_->four_year_interval
                                     : four_year_interval_near(e.day_in_four_years, *reference_full_week);
        r.reference_gps_seconds = glonass_gps_seconds(interval, e.day_in_four_years, e.tb_minutes, gps_minus_utc_s);
        r.reference_utc_seconds = r.reference_gps_seconds - gps_minus_utc_s;
        // tk lies in the same Moscow day as tb; the UTC week begins on a
        // Sunday, as 1980-01-06 was.
        double frame_utc_s = glonass_gps_seconds(interval, e.day_in_four_years, 0, 0) + e.tk_seconds;
        r.message_frame_utc_week_s =
            frame_utc_s - std::floor(frame_utc_s / time_scale::seconds_per_gps_week) * time_scale::seconds_per_gps_week;
        auto almanac = glonass_almanac_.find(r.slot);
        if (glonass_date_ && almanac != glonass_almanac_.end())
            r.flags.almanac_healthy =
                glonass_almanac(almanac->second.first, almanac->second.second, *glonass_date_).healthy;
        dated.push_back(r);
    }
    return dated;
}

std::vector<NavigationCollector::GlonassDatedRotation> NavigationCollector::glonass_earth_rotations() const {
    std::vector<GlonassDatedRotation> out;
    for (const auto& [day, rotation] : glonass_rotations_) out.push_back({{day.second, day.first}, rotation});
    return out;
}

std::vector<gnss::GlonassAlmanac> NavigationCollector::glonass_almanacs(std::optional<int> reference_full_week) const {
    std::vector<gnss::GlonassAlmanac> almanacs;
    if (glonass_date_)
        for (const auto& [slot, pair] : glonass_almanac_)
            almanacs.push_back(glonass_almanac(pair.first, pair.second, *glonass_date_));
    for (auto [slot, a] : mga_glonass_almanac_) {
        if (glonass_date_ && glonass_almanac_.count(a.slot)) continue;
        if (glonass_date_) {
            a.four_year_interval = glonass_date_->four_year_interval;
        } else if (reference_full_week) {
            a.four_year_interval = four_year_interval_near(a.day_in_four_years, *reference_full_week);
        } else {
            continue;
        }
        almanacs.push_back(a);
    }
    std::sort(almanacs.begin(), almanacs.end(), [](const auto& x, const auto& y) { return x.slot < y.slot; });
    return almanacs;
}

std::map<std::pair<char, int>, std::string> NavigationCollector::mixed_issues() const {
    std::map<std::pair<char, int>, std::string> mixed;
    for (const auto& [satellite, s] : lnav_)
        if (!s.mixed.empty() && !ephemerides_.count(satellite)) mixed[satellite] = s.mixed;
    for (const auto& [prn, s] : galileo_)
        if (!s.mixed.empty() && !ephemerides_.count({'E', prn})) mixed[{'E', prn}] = s.mixed;
    return mixed;
}

std::vector<gnss::KeplerianEphemeris> NavigationCollector::ephemerides(int reference_full_week) const {
    std::vector<gnss::KeplerianEphemeris> all;
    for (const auto& [satellite, stored] : ephemerides_)
        for (const StoredEphemeris& s : stored) {
            gnss::KeplerianEphemeris e = s.ephemeris;
            // The broadcast weeks roll over at 1024 (GPS, QZSS), 4096
            // (Galileo, counted here from GPS week 1024) and 8192 (BeiDou).
            if (e.system == 'C')  // BDT weeks (13 bits), BDT week 0 being GPS week 1356
                e.week = widened(e.week, 8192, reference_full_week - time_scale::gps_week_of_beidou_week_zero);
            else
                e.week = widened(e.week, e.system == 'E' ? 4096 : 1024, reference_full_week);
            all.push_back(e);
        }
    for (gnss::KeplerianEphemeris e : mga_ephemerides_) {
        e.week = e.system == 'C' ? reference_full_week - time_scale::gps_week_of_beidou_week_zero : reference_full_week;
        bool known = std::any_of(all.begin(), all.end(), [&](const auto& old) {
            return old.system == e.system && old.prn == e.prn && old.week == e.week && old.toe_s == e.toe_s &&
                   old.iode == e.iode;
        });
        if (!known) all.push_back(e);
    }
    auto order = [](const gnss::KeplerianEphemeris& e) {
        return std::make_tuple(std::string_view("GJEC").find(e.system), e.prn, gnss::reference_gps_seconds(e));
    };
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
    return all;
}

std::vector<gnss::KeplerianEphemeris> NavigationCollector::almanacs(int reference_full_week) const {
    std::vector<gnss::KeplerianEphemeris> all;
    int beidou_reference = reference_full_week - time_scale::gps_week_of_beidou_week_zero;
    for (char system : std::string_view("ECJ"))
        for (const auto& [satellite, stored] : almanacs_) {
            if (satellite.first != system) continue;
            gnss::KeplerianEphemeris a = stored.almanac;
            // Below the Earth's surface, or its toa beyond the week: no orbit (see keep).
            if (!(a.sqrt_a_m >= 2526) || !within_week(a.toe_s)) continue;
            if (system == 'E') {  // GST week 0 is GPS week 1024
                a.week = widened(a.week, 4, reference_full_week - 1024) + 1024;
            } else if (system == 'J') {
                std::optional<int> week = stored.own_week ? std::optional(a.week) : std::nullopt;
                if (!week && qzss_almanac_time_) week = qzss_almanac_time_->week_8bit;
                a.week = week ? widened(*week, 256, reference_full_week) : reference_full_week;
            } else {
                std::optional<int> week = stored.own_week ? std::optional(a.week) : std::nullopt;
                if (!week && beidou_almanac_time_) week = beidou_almanac_time_->week_8bit;
                a.week = week ? widened(*week, 256, beidou_reference) : beidou_reference;
                auto health = beidou_almanac_health_.find(a.prn);
                if (!stored.own_week && health != beidou_almanac_health_.end()) a.health = health->second;
            }
            all.push_back(a);
        }
    return all;
}

std::vector<yuma::AlmanacRecord> NavigationCollector::gps_almanac(int reference_full_week) const {
    int week = almanac_time_ ? widened(almanac_time_->week_8bit, 256, reference_full_week) : reference_full_week;
    std::vector<yuma::AlmanacRecord> records;
    for (const auto& [sv_id, page] : almanac_) {
        if (page.sqrt_a == 0) continue;
        auto own = almanac_week_.find(sv_id);
        int page_week = own == almanac_week_.end() ? week
                                                   : widened(own->second.first, own->second.second, reference_full_week);
        records.push_back(almanac_record(page, page_week));
    }
    return records;
}

NavigationCollector collect(std::span<const std::uint8_t> bytes) {
    NavigationCollector collector;
    for (const Frame& frame : decode_all(bytes)) collector.take(frame);
    return collector;
}

} // namespace ubx
