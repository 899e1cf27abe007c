#include "ubx/glonass_strings.h"

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ubx {
namespace {

// GLONASS semicircles to radians.
constexpr double pi = 3.14159265358979323846;

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

// The data bits b9..b84 that each check sum C1..C7 covers (ICD section
// 4.7), as ranges.
using Ranges = std::vector<std::pair<int, int>>;
Ranges single(std::initializer_list<int> bits) {
    Ranges r;
    for (int b : bits) r.push_back({b, b});
    return r;
}
const Ranges& check_ranges(int k) {
    static const Ranges ranges[7] = {
        single({9, 10, 12, 13, 15, 17, 19, 20, 22, 24, 26, 28, 30, 32, 34, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53,
                55, 57, 59, 61, 63, 65, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84}),
        single({9, 11, 12, 14, 15, 18, 19, 21, 22, 25, 26, 29, 30, 33, 34, 36, 37, 40, 41, 44, 45, 48, 49, 52, 53,
                56, 57, 60, 61, 64, 65, 67, 68, 71, 72, 75, 76, 79, 80, 83, 84}),
        {{10, 12}, {16, 19}, {23, 26}, {31, 34}, {38, 41}, {46, 49}, {54, 57}, {62, 65}, {69, 72}, {77, 80}},
        {{13, 19}, {27, 34}, {42, 49}, {58, 65}, {73, 80}},
        {{20, 34}, {50, 65}, {81, 84}},
        {{35, 65}},
        {{66, 84}},
    };
    return ranges[k];
}

} // namespace

std::uint64_t GlonassString::unsigned_field(int high, int low) const {
    return bits.unsigned_at(static_cast<std::size_t>(85 - high), high - low + 1);
}

std::int64_t GlonassString::signed_field(int high, int low) const {
    return bits.sign_magnitude_at(static_cast<std::size_t>(85 - high), high - low + 1);
}

GlonassString glonass_string(std::uint32_t word_1, std::uint32_t word_2, std::uint32_t word_3) {
    GlonassString s;
    s.bits.append(word_1, 32);
    s.bits.append(word_2, 32);
    s.bits.append(word_3 >> 11, 21);
    s.number = static_cast<int>(s.unsigned_field(84, 81));
    return s;
}

bool glonass_hamming_holds(const GlonassString& s) {
    auto bit = [&s](int b) { return static_cast<unsigned>(s.unsigned_field(b, b)); };
    for (int k = 0; k < 7; ++k) {
        unsigned sum = bit(k + 1);
        for (auto [from, to] : check_ranges(k))
            for (int b = from; b <= to; ++b) sum ^= bit(b);
        if (sum) return false;
    }
    unsigned all = 0;
    for (int b = 1; b <= 84; ++b) all ^= bit(b);
    return all == 0;
}

// Strings 1-4 (ICD section 4.4, Table 4.5): coordinates 2^-11 km,
// velocities 2^-20 km/s, accelerations 2^-30 km/s^2, tau_n and delta tau_n
// 2^-30 s, gamma_n 2^-40.
std::optional<GlonassFrameEphemeris> glonass_ephemeris(const std::array<GlonassString, 4>& s, int frequency_channel) {
    for (int i = 0; i < 4; ++i)
        if (s[static_cast<std::size_t>(i)].number != i + 1) return std::nullopt;
    GlonassFrameEphemeris e;
    gnss::GlonassEphemeris& r = e.record;
    for (int axis = 0; axis < 3; ++axis) {
        const GlonassString& string = s[static_cast<std::size_t>(axis)];
        r.velocity_km_per_s[static_cast<std::size_t>(axis)] = scaled(string.signed_field(64, 41), -20);
        r.acceleration_km_per_s2[static_cast<std::size_t>(axis)] = scaled(string.signed_field(40, 36), -30);
        r.position_km[static_cast<std::size_t>(axis)] = scaled(string.signed_field(35, 9), -11);
    }
    int bn = static_cast<int>(s[1].unsigned_field(80, 78));
    int ln = static_cast<int>(s[2].unsigned_field(65, 65));
    r.health = (bn >> 2) | ln;  // Bn's highest bit and ln: the satellite is unhealthy
    e.tb_minutes = static_cast<int>(s[1].unsigned_field(76, 70)) * 15;
    // tk: hours, minutes and a half minute of the Moscow day.
    e.tk_seconds = static_cast<int>(s[0].unsigned_field(76, 72)) * 3600 +
                   static_cast<int>(s[0].unsigned_field(71, 66)) * 60 + static_cast<int>(s[0].unsigned_field(65, 65)) * 30;
    r.clock_bias_s = scaled(s[3].signed_field(80, 59), -30);
    r.relative_frequency_bias = scaled(s[2].signed_field(79, 69), -40);
    gnss::GlonassFrameFlags& f = r.flags;
    f.p1 = static_cast<int>(s[0].unsigned_field(78, 77));
    f.p2 = static_cast<int>(s[1].unsigned_field(77, 77));
    f.p3 = static_cast<int>(s[2].unsigned_field(80, 80));
    f.p = static_cast<int>(s[2].unsigned_field(67, 66));
    f.ln = ln;
    f.group_delay_difference_s = scaled(s[3].signed_field(58, 54), -30);
    f.p4 = static_cast<int>(s[3].unsigned_field(34, 34));
    f.accuracy_index = static_cast<int>(s[3].unsigned_field(33, 30));
    f.m = static_cast<int>(s[3].unsigned_field(10, 9));
    r.age_days = static_cast<int>(s[3].unsigned_field(53, 49));
    e.day_in_four_years = static_cast<int>(s[3].unsigned_field(26, 16));
    r.slot = static_cast<int>(s[3].unsigned_field(15, 11));
    e.slot = r.slot;
    r.frequency_channel = frequency_channel;
    return e;
}

GlonassDate glonass_date(const GlonassString& s) {
    return {static_cast<int>(s.unsigned_field(80, 70)), static_cast<int>(s.unsigned_field(36, 32))};
}

GlonassEarthRotation glonass_earth_rotation(const GlonassString& s) {
    return {scaled(s.signed_field(80, 70), -10), scaled(s.signed_field(69, 60), -16)};
}

// Strings 6-15 (ICD section 4.5, Table 4.9).
gnss::GlonassAlmanac glonass_almanac(const GlonassString& a, const GlonassString& b, const GlonassDate& date) {
    gnss::GlonassAlmanac m;
    m.healthy = a.unsigned_field(80, 80) == 1;
    m.slot = static_cast<int>(a.unsigned_field(77, 73));
    m.clock_correction_s = scaled(a.signed_field(72, 63), -18);
    m.first_node_longitude_rad = scaled(a.signed_field(62, 42), -20) * pi;
    m.inclination_correction_rad = scaled(a.signed_field(41, 24), -20) * pi;
    m.eccentricity = scaled(static_cast<std::int64_t>(a.unsigned_field(23, 9)), -20);
    m.argument_of_perigee_rad = scaled(b.signed_field(80, 65), -15) * pi;
    m.first_node_time_s = scaled(static_cast<std::int64_t>(b.unsigned_field(64, 44)), -5);
    m.draconic_period_correction_s = scaled(b.signed_field(43, 22), -9);
    m.draconic_period_rate_s_per_rev = scaled(b.signed_field(21, 15), -14);
    // H^A_n: 0..24 as they are, 25..31 for -7..-1.
    int h = static_cast<int>(b.unsigned_field(14, 10));
    m.frequency_channel = h >= 25 ? h - 32 : h;
    m.day_in_four_years = date.almanac_day;
    m.four_year_interval = date.four_year_interval;
    return m;
}

double glonass_gps_seconds(int four_year_interval, int day_in_four_years, int tb_minutes, int gps_minus_utc_s) {
    using namespace std::chrono;
    sys_days first = sys_days(year{1996 + 4 * (four_year_interval - 1)} / January / 1);
    double days = static_cast<double>((first - sys_days(year{1980} / January / 6)).count()) + (day_in_four_years - 1);
    // Moscow time runs 3 h ahead of UTC.
    return days * 86400.0 + tb_minutes * 60.0 - 3 * 3600.0 + gps_minus_utc_s;
}

} // namespace ubx
