#include "ubx/galileo_inav.h"

#include "gnss/constants.h"

#include <cmath>

namespace ubx {
namespace {

constexpr double pi = gnss::galileo_pi;

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

// SISA in metres of its index (Galileo OS SIS ICD, Table 89); -1 when no
// accuracy is predicted (255).
double sisa_m(int index) {
    if (index < 50) return index * 0.01;
    if (index < 75) return 0.5 + (index - 50) * 0.02;
    if (index < 100) return 1.0 + (index - 75) * 0.04;
    if (index < 126) return 2.0 + (index - 100) * 0.16;
    return -1;
}

} // namespace

std::uint32_t crc24q(const BitString& bits) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        crc ^= static_cast<std::uint32_t>(bits.unsigned_at(i, 1)) << 23;
        crc = (crc << 1) ^ ((crc & 0x800000) ? 0x1864CFB : 0);
        crc &= 0xFFFFFF;
    }
    return crc;
}

// The page pair: even part bits 0-119 (even/odd 0, page type, Data_k 112
// bits, tail), odd part bits 128-247 (even/odd 1, page type, Data_j 16
// bits, reserved 40, SAR 22, spare 2, CRC 24, reserved 8, tail). The CRC
// covers the even part's first 114 bits and the odd part's first 82
// (section 4.3.2.1).
std::optional<InavWord> inav_word(const std::array<std::uint32_t, 8>& words, std::string& why) {
    BitString pair;
    for (std::uint32_t w : words) pair.append(w, 32);
    if (pair.unsigned_at(0, 1) != 0 || pair.unsigned_at(128, 1) != 1) {
        why = "its even and odd page parts out of order";
        return std::nullopt;
    }
    if (pair.unsigned_at(1, 1) == 1 || pair.unsigned_at(129, 1) == 1) {
        why = "an alert page";
        return std::nullopt;
    }
    BitString covered;
    covered.append(pair.unsigned_at(0, 57), 57);
    covered.append(pair.unsigned_at(57, 57), 57);
    covered.append(pair.unsigned_at(128, 41), 41);
    covered.append(pair.unsigned_at(169, 41), 41);
    if (crc24q(covered) != pair.unsigned_at(210, 24)) {
        why = "a CRC that fails";
        return std::nullopt;
    }
    InavWord word;
    for (std::size_t i = 0; i < 112; i += 56) word.bits.append(pair.unsigned_at(2 + i, 56), 56);
    word.bits.append(pair.unsigned_at(130, 16), 16);
    word.type = static_cast<int>(word.field(0, 6));
    return word;
}

int inav_iodnav(const InavWord& w) {
    return w.type >= 1 && w.type <= 4 ? static_cast<int>(w.field(6, 10)) : inav_iodnav_unknown;
}

// Word type 5: WN at bit 73, TOW at 85; word type 0 with time field 2:
// WN at 96, TOW at 108 (section 4.3.5).
std::optional<GstTime> inav_time(const InavWord& w) {
    if (w.type == 5) return GstTime{static_cast<int>(w.field(73, 12)), static_cast<double>(w.field(85, 20))};
    if (w.type == 0 && w.field(6, 2) == 2)
        return GstTime{static_cast<int>(w.field(96, 12)), static_cast<double>(w.field(108, 20))};
    return std::nullopt;
}

// Word types 1 to 5 (section 4.3.5, Tables 60 to 64 for the scale factors).
std::optional<gnss::KeplerianEphemeris> inav_ephemeris(int prn, const std::array<InavWord, 5>& w, const GstTime& sent) {
    for (int i = 0; i < 5; ++i)
        if (w[static_cast<std::size_t>(i)].type != i + 1) return std::nullopt;
    int iodnav = inav_iodnav(w[0]);
    for (int i = 1; i < 4; ++i)
        if (inav_iodnav(w[static_cast<std::size_t>(i)]) != iodnav) return std::nullopt;
    const BitString &t1 = w[0].bits, &t2 = w[1].bits, &t3 = w[2].bits, &t4 = w[3].bits, &t5 = w[4].bits;
    gnss::KeplerianEphemeris e;
    e.system = 'E';
    e.prn = prn;
    e.message = "INAV";
    e.iode = iodnav;
    e.toe_s = static_cast<double>(t1.unsigned_at(16, 14)) * 60;
    e.m0_rad = scaled(t1.signed_at(30, 32), -31) * pi;
    e.eccentricity = scaled(static_cast<std::int64_t>(t1.unsigned_at(62, 32)), -33);
    e.sqrt_a_m = scaled(static_cast<std::int64_t>(t1.unsigned_at(94, 32)), -19);
    e.omega0_rad = scaled(t2.signed_at(16, 32), -31) * pi;
    e.i0_rad = scaled(t2.signed_at(48, 32), -31) * pi;
    e.omega_rad = scaled(t2.signed_at(80, 32), -31) * pi;
    e.idot_rad_per_s = scaled(t2.signed_at(112, 14), -43) * pi;
    e.omega_dot_rad_per_s = scaled(t3.signed_at(16, 24), -43) * pi;
    e.delta_n_rad_per_s = scaled(t3.signed_at(40, 16), -43) * pi;
    e.cuc_rad = scaled(t3.signed_at(56, 16), -29);
    e.cus_rad = scaled(t3.signed_at(72, 16), -29);
    e.crc_m = scaled(t3.signed_at(88, 16), -5);
    e.crs_m = scaled(t3.signed_at(104, 16), -5);
    e.accuracy_index = static_cast<int>(t3.unsigned_at(120, 8));
    e.accuracy_m = sisa_m(e.accuracy_index);
    e.cic_rad = scaled(t4.signed_at(22, 16), -29);
    e.cis_rad = scaled(t4.signed_at(38, 16), -29);
    e.toc_s = static_cast<double>(t4.unsigned_at(54, 14)) * 60;
    e.af0_s = scaled(t4.signed_at(68, 31), -34);
    e.af1 = scaled(t4.signed_at(99, 21), -46);
    e.af2_per_s = scaled(t4.signed_at(120, 6), -59);
    e.tgd1_s = scaled(t5.signed_at(47, 10), -32);  // BGD E1-E5a
    e.tgd2_s = scaled(t5.signed_at(57, 10), -32);  // BGD E1-E5b
    // Health as RINEX packs it: E1-B DVS (bit 0) and HS (bits 1-2), E5b DVS
    // (bit 6) and HS (bits 7-8).
    int e5b_hs = static_cast<int>(t5.unsigned_at(67, 2)), e1b_hs = static_cast<int>(t5.unsigned_at(69, 2));
    int e5b_dvs = static_cast<int>(t5.unsigned_at(71, 1)), e1b_dvs = static_cast<int>(t5.unsigned_at(72, 1));
    e.health = e1b_dvs | e1b_hs << 1 | e5b_dvs << 6 | e5b_hs << 7;
    // Data sources as RINEX writes them: I/NAV E1-B (bit 0) and E5b-I (bit
    // 2) as the words used came, the clock for E5b/E1 (bit 9).
    e.codes = 512;
    for (const InavWord& word : w) e.codes |= word.e5b ? 4 : 1;
    int week = sent.week;
    if (e.toe_s - sent.seconds_of_week < -302400) ++week;
    if (e.toe_s - sent.seconds_of_week > 302400) --week;
    e.week = week + 1024;  // GST week 0 is GPS week 1024
    e.transmission_s = sent.seconds_of_week + (sent.week - week) * 604800.0;
    return e;
}

} // namespace ubx
