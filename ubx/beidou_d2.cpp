#include "ubx/beidou_d2.h"

#include "gnss/range_accuracy.h"

#include <cmath>

namespace ubx {
namespace {

// Pi for BeiDou's semicircles (BDS-SIS-ICD, section 5.2.4.11).
constexpr double pi = 3.1415926535898;
constexpr double d2_frame_s = 3;  // a D2 frame, five subframes of 0.6 s (section 5.3.1)

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

// Two's complement of a field of `length` bits.
std::int64_t signed_of(std::uint64_t value, int length) {
    if ((value >> (length - 1)) & 1) return static_cast<std::int64_t>(value) - (std::int64_t{1} << length);
    return static_cast<std::int64_t>(value);
}

// A field spread over up to three parts of the subframe, most significant first.
struct Part {
    std::size_t first;
    int length;
};
std::uint64_t joined(const D1Subframe& s, std::initializer_list<Part> parts) {
    std::uint64_t value = 0;
    for (const Part& p : parts) value = value << p.length | s.bits.unsigned_at(p.first, p.length);
    return value;
}
int length_of(std::initializer_list<Part> parts) {
    int length = 0;
    for (const Part& p : parts) length += p.length;
    return length;
}
std::int64_t signed_joined(const D1Subframe& s, std::initializer_list<Part> parts) {
    return signed_of(joined(s, parts), length_of(parts));
}
// A field begun on one page and ended on the next.
std::uint64_t across(const D1Subframe& a, std::initializer_list<Part> in_a, const D1Subframe& b,
                     std::initializer_list<Part> in_b) {
    return joined(a, in_a) << length_of(in_b) | joined(b, in_b);
}
std::int64_t signed_across(const D1Subframe& a, std::initializer_list<Part> in_a, const D1Subframe& b,
                           std::initializer_list<Part> in_b) {
    return signed_of(across(a, in_a, b, in_b), length_of(in_a) + length_of(in_b));
}

} // namespace

int d2_page_number(const D1Subframe& s) { return static_cast<int>(s.bits.unsigned_at(42, 4)); }

// Bit positions of subframe 1 pages 1-10 (section 5.3, numbered from 0
// here with the BCH bits in place); scale factors as D1's (section 5.2.4).
std::optional<gnss::KeplerianEphemeris> d2_ephemeris(int prn, const std::array<D1Subframe, 10>& p) {
    for (std::size_t i = 0; i < 10; ++i) {
        if (p[i].subframe != 1 || d2_page_number(p[i]) != static_cast<int>(i) + 1) return std::nullopt;
        if (p[i].sow != p[0].sow + static_cast<std::uint32_t>(i * d2_frame_s)) return std::nullopt;
    }
    gnss::KeplerianEphemeris e;
    e.system = 'C';
    e.prn = prn;
    e.message = "D2";
    const D1Subframe &p1 = p[0], &p3 = p[2], &p4 = p[3], &p5 = p[4], &p6 = p[5], &p7 = p[6], &p8 = p[7],
                     &p9 = p[8], &p10 = p[9];
    e.health = static_cast<int>(joined(p1, {{46, 1}}));
    e.iodc = static_cast<int>(joined(p1, {{47, 5}}));  // AODC
    e.accuracy_index = static_cast<int>(joined(p1, {{60, 4}}));
    e.accuracy_m = gnss::ura_nominal_m(e.accuracy_index);
    int week = static_cast<int>(joined(p1, {{64, 13}}));
    e.toc_s = static_cast<double>(joined(p1, {{77, 5}, {90, 12}})) * 8;
    e.tgd1_s = static_cast<double>(signed_joined(p1, {{102, 10}})) * 0.1e-9;
    e.tgd2_s = static_cast<double>(signed_joined(p1, {{120, 10}})) * 0.1e-9;

    e.af0_s = scaled(signed_joined(p3, {{100, 12}, {120, 12}}), -33);
    e.af1 = scaled(signed_across(p3, {{132, 4}}, p4, {{46, 6}, {60, 12}}), -50);
    e.af2_per_s = scaled(signed_joined(p4, {{72, 10}, {90, 1}}), -66);
    e.iode = static_cast<int>(joined(p4, {{91, 5}}));  // AODE
    e.delta_n_rad_per_s = scaled(signed_joined(p4, {{96, 16}}), -43) * pi;
    e.cuc_rad = scaled(signed_across(p4, {{120, 14}}, p5, {{46, 4}}), -31);
    e.m0_rad = scaled(signed_joined(p5, {{50, 2}, {60, 22}, {90, 8}}), -31) * pi;
    e.cus_rad = scaled(signed_joined(p5, {{98, 14}, {120, 4}}), -31);
    e.eccentricity = scaled(static_cast<std::int64_t>(across(p5, {{124, 10}}, p6, {{46, 6}, {60, 16}})), -33);
    e.sqrt_a_m = scaled(static_cast<std::int64_t>(joined(p6, {{76, 6}, {90, 22}, {120, 4}})), -19);
    e.cic_rad = scaled(signed_across(p6, {{124, 10}}, p7, {{46, 6}, {60, 2}}), -31);
    e.cis_rad = scaled(signed_joined(p7, {{62, 18}}), -31);
    e.toe_s = static_cast<double>(joined(p7, {{80, 2}, {90, 15}})) * 8;
    e.i0_rad = scaled(signed_across(p7, {{105, 7}, {120, 14}}, p8, {{46, 6}, {60, 5}}), -31) * pi;
    e.crc_m = scaled(signed_joined(p8, {{65, 17}, {90, 1}}), -6);
    e.crs_m = scaled(signed_joined(p8, {{91, 18}}), -6);
    e.omega_dot_rad_per_s = scaled(signed_across(p8, {{109, 3}, {120, 16}}, p9, {{46, 5}}), -43) * pi;
    e.omega0_rad = scaled(signed_joined(p9, {{51, 1}, {60, 22}, {90, 9}}), -31) * pi;
    e.omega_rad = scaled(signed_across(p9, {{99, 13}, {120, 14}}, p10, {{46, 5}}), -31) * pi;
    e.idot_rad_per_s = scaled(signed_joined(p10, {{51, 1}, {60, 13}}), -43) * pi;

    e.week = week_of_toe(week, e.toe_s, p1.sow);
    e.transmission_s = p1.sow;
    return e;
}

} // namespace ubx
