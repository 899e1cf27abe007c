#include "ubx/beidou_d1.h"

#include "gnss/range_accuracy.h"
#include "gnss/constants.h"

#include <cmath>

namespace ubx {
namespace {

// Pi for BeiDou's semicircles (BDS-SIS-ICD, section 5.2.4.11).
constexpr double pi = gnss::beidou_pi;
constexpr std::uint32_t d1_preamble = 0x712;

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

bool bch_15_11_holds(std::uint32_t code) {
    for (int i = 14; i >= 4; --i)
        if ((code >> i) & 1) code ^= 0x13u << (i - 4);
    return code == 0;
}

std::uint64_t u(const D1Subframe& s, std::size_t first, int length) { return s.bits.unsigned_at(first, length); }
std::int64_t s_(const D1Subframe& s, std::size_t first, int length) { return s.bits.signed_at(first, length); }
// A field split over two words: its high part signed, its low part after it.
std::int64_t split(const D1Subframe& s, std::size_t a, int la, std::size_t b, int lb) { return s.bits.signed_joined(a, la, b, lb); }
std::uint64_t usplit(const D1Subframe& s, std::size_t a, int la, std::size_t b, int lb) { return s.bits.unsigned_joined(a, la, b, lb); }

} // namespace

bool d1_bch_holds(const std::array<std::uint32_t, 10>& words) {
    if (!bch_15_11_holds(words[0] & 0x7FFF)) return false;
    for (std::size_t i = 1; i < 10; ++i) {
        std::uint32_t w = words[i];
        std::uint32_t first = ((w >> 19) & 0x7FF) << 4 | ((w >> 4) & 0xF);
        std::uint32_t second = ((w >> 8) & 0x7FF) << 4 | (w & 0xF);
        if (!bch_15_11_holds(first) || !bch_15_11_holds(second)) return false;
    }
    return true;
}

std::optional<D1Subframe> d1_subframe(const std::array<std::uint32_t, 10>& words) {
    D1Subframe s;
    for (std::uint32_t w : words) s.bits.append(w, 30);
    if (u(s, 0, 11) != d1_preamble) return std::nullopt;
    s.subframe = static_cast<int>(u(s, 15, 3));
    s.sow = static_cast<std::uint32_t>(usplit(s, 18, 8, 30, 12));
    return s;
}

// Bit positions of the 300-bit subframes and scale factors: BDS-SIS-ICD,
// section 5.2.4 (Figures 5-4 to 5-6, Table 5-9 and following).
std::optional<gnss::KeplerianEphemeris> d1_ephemeris(int prn, const D1Subframe& s1, const D1Subframe& s2,
                                                     const D1Subframe& s3) {
    if (s1.subframe != 1 || s2.subframe != 2 || s3.subframe != 3) return std::nullopt;
    if (s2.sow != s1.sow + 6 || s3.sow != s1.sow + 12) return std::nullopt;
    gnss::KeplerianEphemeris e;
    e.system = 'C';
    e.prn = prn;
    e.message = "D1";
    e.health = static_cast<int>(u(s1, 42, 1));
    e.iodc = static_cast<int>(u(s1, 43, 5));  // AODC
    e.accuracy_index = static_cast<int>(u(s1, 48, 4));
    e.accuracy_m = gnss::ura_nominal_m(e.accuracy_index);
    int week = static_cast<int>(u(s1, 60, 13));
    e.toc_s = static_cast<double>(usplit(s1, 73, 9, 90, 8)) * 8;
    e.tgd1_s = static_cast<double>(s_(s1, 98, 10)) * 0.1e-9;
    e.tgd2_s = static_cast<double>(split(s1, 108, 4, 120, 6)) * 0.1e-9;
    e.af2_per_s = scaled(s_(s1, 214, 11), -66);
    e.af0_s = scaled(split(s1, 225, 7, 240, 17), -33);
    e.af1 = scaled(split(s1, 257, 5, 270, 17), -50);
    e.iode = static_cast<int>(u(s1, 287, 5));  // AODE

    e.delta_n_rad_per_s = scaled(split(s2, 42, 10, 60, 6), -43) * pi;
    e.cuc_rad = scaled(split(s2, 66, 16, 90, 2), -31);
    e.m0_rad = scaled(split(s2, 92, 20, 120, 12), -31) * pi;
    e.eccentricity = scaled(static_cast<std::int64_t>(usplit(s2, 132, 10, 150, 22)), -33);
    e.cus_rad = scaled(s_(s2, 180, 18), -31);
    e.crc_m = scaled(split(s2, 198, 4, 210, 14), -6);
    e.crs_m = scaled(split(s2, 224, 8, 240, 10), -6);
    e.sqrt_a_m = scaled(static_cast<std::int64_t>(usplit(s2, 250, 12, 270, 20)), -19);
    std::uint64_t toe_high = u(s2, 290, 2);

    e.toe_s = static_cast<double>(toe_high << 15 | usplit(s3, 42, 10, 60, 5)) * 8;
    e.i0_rad = scaled(split(s3, 65, 17, 90, 15), -31) * pi;
    e.cic_rad = scaled(split(s3, 105, 7, 120, 11), -31);
    e.omega_dot_rad_per_s = scaled(split(s3, 131, 11, 150, 13), -43) * pi;
    e.cis_rad = scaled(split(s3, 163, 9, 180, 9), -31);
    e.idot_rad_per_s = scaled(split(s3, 189, 13, 210, 1), -43) * pi;
    e.omega0_rad = scaled(split(s3, 211, 21, 240, 11), -31) * pi;
    e.omega_rad = scaled(split(s3, 251, 11, 270, 21), -31) * pi;

    e.week = week_of_toe(week, e.toe_s, s1.sow);
    e.transmission_s = s1.sow;
    return e;
}

} // namespace ubx
