#include "ubx/galileo_almanac.h"

#include <cmath>

namespace ubx {
namespace {

constexpr double pi = 3.1415926535898;  // Galileo OS SIS ICD, section 5.1.1
// The almanac's reference orbit (Galileo OS SIS ICD, section 5.1.10): the
// square root of the nominal semi-major axis, 29 600 km, and the nominal
// inclination, 56 degrees.
const double nominal_sqrt_a_m = std::sqrt(29600000.0);
constexpr double nominal_inclination_semicircles = 56.0 / 180.0;
constexpr double toa_unit_s = 600;  // t0a, section 5.1.10

double scaled(std::int64_t value, int power_of_two) { return std::ldexp(static_cast<double>(value), power_of_two); }

// Where one satellite's fields lie: the word (0 for type 7 .. 3 for type
// 10) and first bit of each.
struct Field {
    int word = 0;
    std::size_t bit = 0;
};
struct AlmanacLayout {
    Field time;  // WNa (2 bits) then t0a (10 bits)
    Field svid, delta_sqrt_a, eccentricity, omega, delta_i, omega0, omega_dot, m0, af0, af1, e5b_hs, e1b_hs;
};

// Word types 7 to 10 (section 4.3.5; the scale factors of the almanac
// parameters, section 5.1.10).
const AlmanacLayout layouts[3] = {
    {{0, 10}, {0, 22}, {0, 28}, {0, 41}, {0, 52}, {0, 68}, {0, 79}, {0, 95}, {0, 106}, {1, 10}, {1, 26}, {1, 39}, {1, 41}},
    {{2, 10}, {1, 43}, {1, 49}, {1, 62}, {1, 73}, {1, 89}, {1, 100}, {1, 116}, {2, 22}, {2, 38}, {2, 54}, {2, 67}, {2, 69}},
    {{2, 10}, {2, 71}, {2, 77}, {2, 90}, {2, 101}, {2, 117}, {3, 10}, {3, 26}, {3, 37}, {3, 53}, {3, 69}, {3, 82}, {3, 84}},
};

} // namespace

int inav_ioda(const InavWord& w) {
    return w.type >= 7 && w.type <= 10 ? static_cast<int>(w.field(6, 4)) : inav_iodnav_unknown;
}

std::vector<gnss::KeplerianEphemeris> inav_almanacs(const std::array<std::optional<InavWord>, 4>& words) {
    std::vector<gnss::KeplerianEphemeris> almanacs;
    for (std::size_t i = 0; i < 4; ++i)
        if (words[i] && words[i]->type != static_cast<int>(i) + 7) return almanacs;
    for (std::size_t n = 0; n < 3; ++n) {
        const auto &first = words[n], &second = words[n + 1];
        if (!first || !second || inav_ioda(*first) != inav_ioda(*second)) continue;
        const AlmanacLayout& at = layouts[n];
        auto u = [&](Field f, int length) {
            return (f.word == static_cast<int>(n) ? first : second)->bits.unsigned_at(f.bit, length);
        };
        auto s = [&](Field f, int length) {
            return (f.word == static_cast<int>(n) ? first : second)->bits.signed_at(f.bit, length);
        };
        int svid = static_cast<int>(u(at.svid, 6));
        if (svid == 0) continue;  // no almanac in this place
        gnss::KeplerianEphemeris e;
        e.system = 'E';
        e.prn = svid;
        e.message = "INAV";
        e.almanac = true;
        e.iode = inav_ioda(*first);
        e.week = static_cast<int>(u(at.time, 2));
        e.toe_s = e.toc_s = static_cast<double>(u({at.time.word, at.time.bit + 2}, 10)) * toa_unit_s;
        e.sqrt_a_m = nominal_sqrt_a_m + scaled(s(at.delta_sqrt_a, 13), -9);
        e.eccentricity = scaled(static_cast<std::int64_t>(u(at.eccentricity, 11)), -16);
        e.omega_rad = scaled(s(at.omega, 16), -15) * pi;
        e.i0_rad = (nominal_inclination_semicircles + scaled(s(at.delta_i, 11), -14)) * pi;
        e.omega0_rad = scaled(s(at.omega0, 16), -15) * pi;
        e.omega_dot_rad_per_s = scaled(s(at.omega_dot, 11), -33) * pi;
        e.m0_rad = scaled(s(at.m0, 16), -15) * pi;
        e.af0_s = scaled(s(at.af0, 16), -19);
        e.af1 = scaled(s(at.af1, 13), -38);
        // Health as the ephemeris packs it: E1-B HS in bits 1-2, E5b HS in 7-8.
        e.health = static_cast<int>(u(at.e1b_hs, 2)) << 1 | static_cast<int>(u(at.e5b_hs, 2)) << 7;
        almanacs.push_back(e);
    }
    return almanacs;
}

} // namespace ubx
