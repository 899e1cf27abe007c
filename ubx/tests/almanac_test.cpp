// Galileo and BeiDou almanacs from their broadcast pages: each page built
// here field by field in the order the interface documents give, carried in
// RXM-SFRBX frames through the collector, and compared with what they were
// made of. The orbits are those of E21 and C29, whose broadcast ephemerides
// the F9P log holds: reduced to almanac precision at a toa near their toe,
// the almanac's orbit must stay within a few km of the ephemeris's.
#include "orbit/broadcast_ephemeris.h"
#include "ubx/beidou_almanac.h"
#include "ubx/galileo_almanac.h"
#include "ubx/qzss_almanac.h"
#include "ubx/navigation_collector.h"
#include "ubx/tests/d1_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

using ubx_test::D1Bits;
using ubx_test::d1_page;

constexpr double pi = 3.1415926535898;

std::vector<std::uint8_t> read_bytes(const std::string& name) {
    std::ifstream in(std::string(UBX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const gnss::KeplerianEphemeris& f9p_ephemeris(char system) {
    static const std::vector<gnss::KeplerianEphemeris> all = [] {
        auto bytes = read_bytes("gpsd_ublox-zed-f9p-sfrbx.log");
        return ubx::collect(bytes).ephemerides(2109);
    }();
    for (const auto& e : all)
        if (e.system == system) return e;
    throw std::runtime_error("no ephemeris");
}

// An almanac's raw integers: angles in units of 2^-angle_bits semicircles.
struct RawAlmanac {
    std::int64_t sqrt_a = 0, eccentricity = 0, delta_i = 0, omega_dot = 0, omega0 = 0, omega = 0, m0 = 0;
    std::int64_t af0 = 0, af1 = 0;
};

// The ephemeris reduced to an almanac at toa: mean anomaly, node and
// inclination moved from toe to toa, each value rounded to its unit.
struct AlmanacUnits {
    double sqrt_a_m, sqrt_a_reference_m, eccentricity, angle_semicircles, delta_i_semicircles, inclination_reference,
        omega_dot_semicircles_per_s;
};
RawAlmanac reduced(const gnss::KeplerianEphemeris& e, double toa_s, const AlmanacUnits& u) {
    double mu = gnss::constants_of(e.system).gravity_m3_per_s2;
    double a = e.sqrt_a_m * e.sqrt_a_m, dt = toa_s - e.toe_s;
    double m = std::remainder(e.m0_rad + (std::sqrt(mu / (a * a * a)) + e.delta_n_rad_per_s) * dt, 2 * pi);
    double node = std::remainder(e.omega0_rad + e.omega_dot_rad_per_s * dt, 2 * pi);
    double inclination = e.i0_rad + e.idot_rad_per_s * dt;
    auto round = [](double value, double unit) { return static_cast<std::int64_t>(std::llround(value / unit)); };
    RawAlmanac r;
    r.sqrt_a = round(e.sqrt_a_m - u.sqrt_a_reference_m, u.sqrt_a_m);
    r.eccentricity = round(e.eccentricity, u.eccentricity);
    r.delta_i = round(inclination / pi - u.inclination_reference, u.delta_i_semicircles);
    r.omega_dot = round(e.omega_dot_rad_per_s / pi, u.omega_dot_semicircles_per_s);
    r.omega0 = round(node / pi, u.angle_semicircles);
    r.omega = round(e.omega_rad / pi, u.angle_semicircles);
    r.m0 = round(m / pi, u.angle_semicircles);
    return r;
}

// The farthest the almanac's orbit lies from the ephemeris's over toa +-2 h.
double farthest_m(const gnss::KeplerianEphemeris& almanac, const gnss::KeplerianEphemeris& ephemeris) {
    auto a = gnss::broadcast_ephemeris(almanac), e = gnss::broadcast_ephemeris(ephemeris);
    double toa = gnss::reference_gps_seconds(a), farthest = 0;
    for (double t = toa - 7200; t <= toa + 7200; t += 600) {
        auto p = orbit::position_ecef_m(a, t), q = orbit::position_ecef_m(e, t);
        farthest = std::max(farthest, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    }
    return farthest;
}

std::vector<std::uint8_t> sfrbx(int gnss_id, int sv_id, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(gnss_id), static_cast<std::uint8_t>(sv_id), 0, 0,
                                      static_cast<std::uint8_t>(words.size()), 0, 2, 0};
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return ubx::encode(0x02, 0x13, payload);
}

void feed(ubx::NavigationCollector& collector, const std::vector<std::uint8_t>& bytes) {
    for (const ubx::Frame& f : ubx::decode_all(bytes)) collector.take(f);
}

// ---- Galileo ----

// Galileo OS SIS ICD, section 5.1.10: sqrt(A) from sqrt(29 600 km) in
// 2^-9 m^1/2, e in 2^-16, delta i from 56 degrees and the other angles in
// 2^-14 and 2^-15 semicircles, OMEGA dot in 2^-33 semicircles/s.
const AlmanacUnits galileo_units{std::ldexp(1, -9), std::sqrt(29600000.0), std::ldexp(1, -16), std::ldexp(1, -15),
                                 std::ldexp(1, -14), 56.0 / 180, std::ldexp(1, -33)};

struct GalileoEntry {
    int svid = 0;
    RawAlmanac raw;
    int e5b_hs = 0, e1b_hs = 0;
};

// Word types 7 to 10 (section 4.3.5), field after field.
std::array<ubx::BitString, 4> galileo_words(int ioda, int wna, int t0a, const GalileoEntry (&sv)[3]) {
    std::array<ubx::BitString, 4> w;
    auto orbit_head = [](ubx::BitString& b, const GalileoEntry& s) {
        b.append(static_cast<std::uint64_t>(s.svid), 6);
        b.append(static_cast<std::uint64_t>(s.raw.sqrt_a), 13);
        b.append(static_cast<std::uint64_t>(s.raw.eccentricity), 11);
        b.append(static_cast<std::uint64_t>(s.raw.omega), 16);
        b.append(static_cast<std::uint64_t>(s.raw.delta_i), 11);
    };
    auto clock = [](ubx::BitString& b, const GalileoEntry& s) {
        b.append(static_cast<std::uint64_t>(s.raw.af0), 16);
        b.append(static_cast<std::uint64_t>(s.raw.af1), 13);
        b.append(static_cast<std::uint64_t>(s.e5b_hs), 2);
        b.append(static_cast<std::uint64_t>(s.e1b_hs), 2);
    };
    for (int i = 0; i < 4; ++i) {
        w[i].append(static_cast<std::uint64_t>(7 + i), 6);
        w[i].append(static_cast<std::uint64_t>(ioda), 4);
    }
    w[0].append(static_cast<std::uint64_t>(wna), 2);
    w[0].append(static_cast<std::uint64_t>(t0a), 10);
    orbit_head(w[0], sv[0]);
    w[0].append(static_cast<std::uint64_t>(sv[0].raw.omega0), 16);
    w[0].append(static_cast<std::uint64_t>(sv[0].raw.omega_dot), 11);
    w[0].append(static_cast<std::uint64_t>(sv[0].raw.m0), 16);
    w[0].append(0, 6);
    clock(w[1], sv[0]);
    orbit_head(w[1], sv[1]);
    w[1].append(static_cast<std::uint64_t>(sv[1].raw.omega0), 16);
    w[1].append(static_cast<std::uint64_t>(sv[1].raw.omega_dot), 11);
    w[1].append(0, 1);
    w[2].append(static_cast<std::uint64_t>(wna), 2);
    w[2].append(static_cast<std::uint64_t>(t0a), 10);
    w[2].append(static_cast<std::uint64_t>(sv[1].raw.m0), 16);
    clock(w[2], sv[1]);
    orbit_head(w[2], sv[2]);
    w[3].append(static_cast<std::uint64_t>(sv[2].raw.omega0), 16);
    w[3].append(static_cast<std::uint64_t>(sv[2].raw.omega_dot), 11);
    w[3].append(static_cast<std::uint64_t>(sv[2].raw.m0), 16);
    clock(w[3], sv[2]);
    w[3].append(0, 42);  // GST-GPS conversion
    return w;
}

// The I/NAV page pair that carries a 128-bit word, with its CRC-24Q, as
// RXM-SFRBX hands it (section 4.3.2.1).
std::vector<std::uint32_t> page_pair(const ubx::BitString& word) {
    ubx::BitString pair;
    pair.append(0, 2);  // even, nominal
    for (std::size_t i = 0; i < 112; i += 56) pair.append(word.unsigned_at(i, 56), 56);
    pair.append(0, 14);  // tail, padding
    pair.append(2, 2);   // odd, nominal
    pair.append(word.unsigned_at(112, 16), 16);
    pair.append(0, 64);  // reserved, SAR, spare
    ubx::BitString covered;
    covered.append(pair.unsigned_at(0, 57), 57);
    covered.append(pair.unsigned_at(57, 57), 57);
    covered.append(pair.unsigned_at(128, 41), 41);
    covered.append(pair.unsigned_at(169, 41), 41);
    pair.append(ubx::crc24q(covered), 24);
    pair.append(0, 22);
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < 256; i += 32) words.push_back(static_cast<std::uint32_t>(pair.unsigned_at(i, 32)));
    return words;
}

TEST(GalileoAlmanac, WordTypes7To10GiveThreeAlmanacs) {
    const gnss::KeplerianEphemeris& e21 = f9p_ephemeris('E');
    ASSERT_EQ(e21.prn, 21);
    double toa = std::round(e21.toe_s / 600) * 600;
    int gst_week = e21.week - 1024;
    // SVID 4: values checked by hand: sqrt(A) 4 m^1/2 above nominal, e 2^-6,
    // omega a quarter turn, delta i -2^-6 semicircles, OMEGA0 -0.5
    // semicircles, OMEGA dot -100 units, M0 2^-15 semicircles; af0 -1
    // (2^-19 s), af1 3 (2^-38), E5b HS 1, E1-B HS 2.
    GalileoEntry hand{4, {2048, 1024, -256, -100, -16384, 16384, 1, -1, 3}, 1, 2};
    GalileoEntry e21_entry{21, reduced(e21, toa, galileo_units)};
    GalileoEntry none{};  // SVID 0: no almanac in the third place
    auto words = galileo_words(5, gst_week & 3, static_cast<int>(toa / 600), {hand, e21_entry, none});

    ubx::NavigationCollector collector;
    for (const ubx::BitString& w : words) feed(collector, sfrbx(2, 11, page_pair(w)));
    EXPECT_TRUE(collector.problems().empty());
    auto almanacs = collector.almanacs(2109);
    ASSERT_EQ(almanacs.size(), 2u);

    const gnss::KeplerianEphemeris& a4 = almanacs[0];
    EXPECT_EQ(a4.system, 'E');
    EXPECT_EQ(a4.prn, 4);
    EXPECT_TRUE(a4.almanac);
    EXPECT_EQ(a4.week, 2109);
    EXPECT_EQ(a4.toe_s, toa);
    EXPECT_DOUBLE_EQ(a4.sqrt_a_m, std::sqrt(29600000.0) + 4);
    EXPECT_DOUBLE_EQ(a4.eccentricity, 1.0 / 64);
    EXPECT_DOUBLE_EQ(a4.omega_rad, pi / 2);
    EXPECT_DOUBLE_EQ(a4.i0_rad, (56.0 / 180 - 1.0 / 64) * pi);
    EXPECT_DOUBLE_EQ(a4.omega0_rad, -pi / 2);
    EXPECT_DOUBLE_EQ(a4.omega_dot_rad_per_s, -100 * std::ldexp(pi, -33));
    EXPECT_DOUBLE_EQ(a4.m0_rad, std::ldexp(pi, -15));
    EXPECT_DOUBLE_EQ(a4.af0_s, -std::ldexp(1, -19));
    EXPECT_DOUBLE_EQ(a4.af1, 3 * std::ldexp(1, -38));
    EXPECT_EQ(a4.health, 2 << 1 | 1 << 7);

    const gnss::KeplerianEphemeris& a21 = almanacs[1];
    EXPECT_EQ(a21.prn, 21);
    EXPECT_EQ(a21.week, e21.week);
    // 1.9 km: the almanac's angles are rounded to 2^-15 semicircles (2.8 km
    // along the orbit), and it lacks the harmonic terms.
    EXPECT_LT(farthest_m(a21, e21), 3000);

    // Word type 8 of another IODa: only what word types 9 and 10 complete
    // (here nothing, the third place being empty) could come from it.
    auto mixed = galileo_words(6, gst_week & 3, static_cast<int>(toa / 600), {hand, e21_entry, hand});
    std::array<std::optional<ubx::InavWord>, 4> types;
    for (int i = 0; i < 4; ++i) {
        std::string why;
        types[static_cast<std::size_t>(i)] = ubx::inav_word(
            [&] {
                std::array<std::uint32_t, 8> pair{};
                auto w = page_pair(i == 1 ? words[1] : mixed[static_cast<std::size_t>(i)]);
                std::copy(w.begin(), w.end(), pair.begin());
                return pair;
            }(),
            why);
        ASSERT_TRUE(types[static_cast<std::size_t>(i)]) << why;
    }
    auto only_third = ubx::inav_almanacs(types);
    ASSERT_EQ(only_third.size(), 1u);
    EXPECT_EQ(only_third[0].prn, 4);
    EXPECT_DOUBLE_EQ(only_third[0].m0_rad, std::ldexp(pi, -15));
}

// ---- BeiDou ----

std::array<std::uint32_t, 10> to_array(const std::vector<std::uint32_t>& words) {
    std::array<std::uint32_t, 10> a{};
    std::copy(words.begin(), words.end(), a.begin());
    return a;
}

// BDS-SIS-ICD B1I, section 5.2.4.15: sqrt(A) in 2^-11 m^1/2, e in 2^-21,
// angles in 2^-23 semicircles, delta i in 2^-19 from 0.30 semicircles (0
// for a GEO), OMEGA dot in 2^-38 semicircles/s.
AlmanacUnits beidou_units(double inclination_reference) {
    return {std::ldexp(1, -11), 0, std::ldexp(1, -21), std::ldexp(1, -23), std::ldexp(1, -19), inclination_reference,
            std::ldexp(1, -38)};
}

// Subframe 4 and 5 almanac pages (section 5.2.3).
D1Bits d1_almanac_page(int subframe, int page, int am_id, const RawAlmanac& r, int toa) {
    D1Bits s = d1_page(subframe, page, 345600);
    s.put_split(50, 2, 60, 22, r.sqrt_a);
    s.put(90, 11, r.af1);
    s.put(101, 11, r.af0);
    s.put_split(120, 22, 150, 2, r.omega0);
    s.put(152, 17, r.eccentricity);
    s.put_split(169, 3, 180, 13, r.delta_i);
    s.put(193, 8, toa);
    s.put_split(201, 1, 210, 16, r.omega_dot);
    s.put_split(226, 6, 240, 18, r.omega);
    s.put_split(258, 4, 270, 20, r.m0);
    s.put(290, 2, am_id);
    return s;
}

TEST(BeidouAlmanac, PagesOfSubframes4And5) {
    const gnss::KeplerianEphemeris& c29 = f9p_ephemeris('C');
    ASSERT_EQ(c29.prn, 29);
    ASSERT_EQ(c29.week, 753);  // BDT week
    int toa = static_cast<int>(std::lround(c29.toe_s / 4096));
    RawAlmanac meo = reduced(c29, toa * 4096.0, beidou_units(0.30));
    // A GEO's delta i counts from 0: 2^-8 semicircles (0.70 degrees).
    RawAlmanac geo{static_cast<std::int64_t>(6493.0 * 2048), 64, 2048, -1000, 0, 0, 0, 5, -5};

    ubx::NavigationCollector collector;
    struct Page {
        int subframe, page, am_id;
        const RawAlmanac* raw;
        int prn;  // the PRN it carries; 0: none
    } pages[] = {
        {5, 5, 3, &meo, 29},    // subframe 5 pages 1-6: PRN 25-30
        {4, 3, 3, &geo, 3},     // subframe 4 pages 1-24: PRN 1-24
        {5, 15, 1, &meo, 35},   // AmID 01: PRN 31-43
        {5, 13, 3, &meo, 59},   // AmID 11: PRN 57-63
        {5, 20, 3, &meo, 0},    // AmID 11 stops at page 17 (PRN 63)
        {5, 12, 0, &meo, 0},    // no AmID: a reserved page
        {4, 7, 3, nullptr, 0},  // SQRT(A) 0: no almanac
    };
    RawAlmanac empty{};
    for (const Page& p : pages)
        feed(collector, sfrbx(3, 19, d1_almanac_page(p.subframe, p.page, p.am_id, p.raw ? *p.raw : empty, toa).words()));
    // Subframe 5 page 8: WNa (the BDT week modulo 256) and toa.
    D1Bits page_8 = d1_page(5, 8, 345600);
    page_8.put(189, 8, 753 % 256);
    page_8.put_split(197, 5, 210, 3, toa);
    feed(collector, sfrbx(3, 19, page_8.words()));
    EXPECT_TRUE(collector.problems().empty());

    auto almanacs = collector.almanacs(2109);
    std::vector<int> prns;
    for (const auto& a : almanacs) prns.push_back(a.prn);
    EXPECT_EQ(prns, (std::vector<int>{3, 29, 35, 59}));
    for (const auto& a : almanacs) {
        SCOPED_TRACE(a.prn);
        EXPECT_EQ(a.system, 'C');
        EXPECT_TRUE(a.almanac);
        EXPECT_EQ(a.week, 753);
        EXPECT_EQ(a.toe_s, toa * 4096.0);
    }
    const gnss::KeplerianEphemeris& a3 = almanacs[0];
    EXPECT_DOUBLE_EQ(a3.sqrt_a_m, 6493.0);
    EXPECT_DOUBLE_EQ(a3.eccentricity, std::ldexp(1, -15));
    EXPECT_DOUBLE_EQ(a3.i0_rad, std::ldexp(pi, -8));
    EXPECT_DOUBLE_EQ(a3.omega_dot_rad_per_s, -1000 * std::ldexp(pi, -38));
    EXPECT_DOUBLE_EQ(a3.af0_s, 5 * std::ldexp(1, -20));
    EXPECT_DOUBLE_EQ(a3.af1, -5 * std::ldexp(1, -38));
    // A GEO's almanac follows the plain algorithm: its orbit is the MEO
    // one's frame, not the ephemeris' rotated one.
    EXPECT_FALSE(std::get<gnss::KeplerianOrbit>(gnss::broadcast_ephemeris(a3).orbit).beidou_geostationary);

    // 0.74 km: the harmonic terms the almanac lacks.
    EXPECT_LT(farthest_m(almanacs[1], c29), 1500);
    EXPECT_DOUBLE_EQ(almanacs[1].i0_rad, almanacs[2].i0_rad);  // PRN 35 from 0.30 semicircles too
}

// The health pages (D1 subframe 5 pages 7 and 8) give each almanac its
// 9-bit Hea_i, the fields split over the words as the ICD lays them out; D2
// carries the same pages in its subframe 5 (almanacs on pages 37-60 and
// 95-100, health on pages 35 and 36), and D2's other pages are not
// almanacs even where D1's of the same number are.
TEST(BeidouAlmanac, HealthPagesAndTheD2Pages) {
    const gnss::KeplerianEphemeris& c29 = f9p_ephemeris('C');
    int toa = static_cast<int>(std::lround(c29.toe_s / 4096));
    RawAlmanac meo = reduced(c29, toa * 4096.0, beidou_units(0.30));
    RawAlmanac geo{static_cast<std::int64_t>(6493.0 * 2048), 64, 2048, -1000, 0, 0, 0, 5, -5};
    struct Message {
        int subframe, page;  // D1's or D2's
        const RawAlmanac* raw;
    };
    struct Case {
        const char* name;
        int sv_id;  // C19 sends D1, C01 (a GEO) D2
        std::vector<Message> almanac_pages;  // PRN 3, PRN 29, then pages that carry none
        int health_7, health_8;  // the pages laid out as D1's pages 7 and 8
    } cases[] = {
        {"D1", 19, {{4, 3, &geo}, {5, 5, &meo}}, 7, 8},
        {"D2", 1, {{5, 39, &geo}, {5, 99, &meo}, {5, 3, &meo}, {4, 3, &geo}, {5, 61, &meo}, {5, 101, &meo}}, 35, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ubx::NavigationCollector collector;
        for (const Message& m : c.almanac_pages)
            feed(collector, sfrbx(3, c.sv_id, d1_almanac_page(m.subframe, m.page, 3, *m.raw, toa).words()));
        D1Bits page_7 = d1_page(5, c.health_7, 345600);
        page_7.put_parts({{50, 2}, {60, 7}}, 0x1FF);  // Hea1: all ones
        page_7.put_parts({{76, 6}, {90, 3}}, 0x100);  // Hea3: the clock
        page_7.put(276, 9, 0x0C0);                    // Hea19: the signals
        D1Bits page_8 = d1_page(5, c.health_8, 345600);
        page_8.put_parts({{50, 2}, {60, 7}}, 0x002);  // Hea20
        page_8.put(163, 9, 0x081);                    // Hea29
        page_8.put(180, 9, 0x1FF);                    // Hea30
        page_8.put(189, 8, 753 % 256);
        page_8.put_split(197, 5, 210, 3, toa);
        feed(collector, sfrbx(3, c.sv_id, page_7.words()));
        feed(collector, sfrbx(3, c.sv_id, page_8.words()));
        EXPECT_TRUE(collector.problems().empty());

        auto almanacs = collector.almanacs(2109);
        ASSERT_EQ(almanacs.size(), 2u);
        const gnss::KeplerianEphemeris& a3 = almanacs[0];
        const gnss::KeplerianEphemeris& a29 = almanacs[1];
        EXPECT_EQ(a3.prn, 3);
        EXPECT_EQ(a29.prn, 29);
        EXPECT_EQ(std::string_view(a3.message), std::string_view(c.name));
        EXPECT_EQ(a3.health, 0x100);
        EXPECT_EQ(a29.health, 0x081);
        for (const auto& a : almanacs) {
            EXPECT_EQ(a.week, 753);
            EXPECT_EQ(a.toe_s, toa * 4096.0);
        }
        EXPECT_DOUBLE_EQ(a3.sqrt_a_m, 6493.0);
        EXPECT_DOUBLE_EQ(a3.i0_rad, std::ldexp(pi, -8));
        EXPECT_LT(farthest_m(a29, c29), 1500);
    }
    // Hea_i of every PRN of the pages: the neighbours of those set stay 0.
    D1Bits page_7 = d1_page(5, 7, 345600);
    page_7.put_parts({{76, 6}, {90, 3}}, 0x100);
    D1Bits page_8 = d1_page(5, 8, 345600);
    page_8.put(163, 9, 0x081);
    auto health_7 = ubx::d1_almanac_health(*ubx::d1_subframe(to_array(page_7.words())));
    auto health_8 = ubx::d1_almanac_health(*ubx::d1_subframe(to_array(page_8.words())));
    ASSERT_EQ(health_7.size(), 19u);
    ASSERT_EQ(health_8.size(), 11u);
    for (auto [prn, health] : health_7) EXPECT_EQ(health, prn == 3 ? 0x100 : 0) << prn;
    for (auto [prn, health] : health_8) EXPECT_EQ(health, prn == 29 ? 0x081 : 0) << prn;
    EXPECT_EQ(health_7.front().first, 1);
    EXPECT_EQ(health_8.front().first, 20);
    EXPECT_TRUE(ubx::d1_almanac_health(*ubx::d1_subframe(to_array(page_7.words())), true).empty());  // D2 page 7
}

// The extended almanac (D1 subframe 5 pages 11-24, D2 subframe 5 pages
// 103-116) counts only where the AmEpID of the same satellite, heard in the
// same round of pages (D1: the frame's subframe 4; D2: the 360 s of
// subframe 5), is 11; the AmID of each page then names its PRNs.
TEST(BeidouAlmanac, ExtendedAlmanacAsItsAmEpIdSays) {
    const gnss::KeplerianEphemeris& c29 = f9p_ephemeris('C');
    int toa = static_cast<int>(std::lround(c29.toe_s / 4096));
    RawAlmanac meo = reduced(c29, toa * 4096.0, beidou_units(0.30));
    RawAlmanac empty{};
    constexpr std::uint32_t frame_s = 345600;  // a D1 frame's start: subframe 4 at +18 s, 5 at +24 s
    struct Case {
        const char* name;
        int announcing_sv, am_ep_id;  // am_ep_id -1: none heard
        int announcing_subframe, announcing_page;
        std::uint32_t announcing_sow;
        int sv_id, page, am_id;  // the satellite sending the extended page, its page (subframe 5) and AmID
        std::uint32_t sow;
        int prn;  // the almanac read; 0: none
    } cases[] = {
        {"AmID 01: PRN 31-43", 19, 3, 4, 15, frame_s + 18, 19, 15, 1, frame_s + 24, 35},
        {"AmID 10: PRN 44-56", 19, 3, 4, 11, frame_s + 18, 19, 11, 2, frame_s + 24, 44},
        {"AmID 11: PRN 57-63", 19, 3, 4, 17, frame_s + 18, 19, 17, 3, frame_s + 24, 63},
        {"AmID 11 stops at page 17", 19, 3, 4, 18, frame_s + 18, 19, 18, 3, frame_s + 24, 0},
        {"AmID 00: reserved", 19, 3, 4, 12, frame_s + 18, 19, 12, 0, frame_s + 24, 0},
        {"AmEpID 00: reserved pages", 19, 0, 4, 15, frame_s + 18, 19, 15, 1, frame_s + 24, 0},
        {"AmEpID 10: reserved pages", 19, 2, 4, 15, frame_s + 18, 19, 15, 1, frame_s + 24, 0},
        {"AmEpID 11 of the frame before", 19, 3, 4, 14, frame_s - 12, 19, 15, 1, frame_s + 24, 0},
        {"AmEpID 11 of another satellite", 20, 3, 4, 15, frame_s + 18, 19, 15, 1, frame_s + 24, 0},
        {"no AmEpID heard", 19, -1, 4, 15, frame_s + 18, 19, 15, 1, frame_s + 24, 0},
        {"the frame across the week's end", 19, 3, 4, 15, 604794, 19, 15, 1, 0, 35},
        {"D2 page 105, AmID 01", 1, 3, 5, 40, frame_s + 117, 1, 105, 1, frame_s + 312, 33},
        {"D2 page 109, AmID 11", 1, 3, 5, 97, frame_s + 288, 1, 109, 3, frame_s + 312, 63},
        {"D2 page 110, AmID 11: none", 1, 3, 5, 97, frame_s + 288, 1, 110, 3, frame_s + 315, 0},
        {"D2 AmEpID 00", 1, 0, 5, 40, frame_s + 117, 1, 105, 1, frame_s + 312, 0},
        {"D2 AmEpID 11 a round before", 1, 3, 5, 40, frame_s + 117, 1, 105, 1, frame_s + 672, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ubx::NavigationCollector collector;
        if (c.am_ep_id >= 0) {
            D1Bits announcing = d1_almanac_page(c.announcing_subframe, c.announcing_page, c.am_ep_id, empty, toa);
            announcing.put_split(18, 8, 30, 12, c.announcing_sow);
            feed(collector, sfrbx(3, c.announcing_sv, announcing.words()));
        }
        D1Bits extended = d1_almanac_page(5, c.page, c.am_id, meo, toa);
        extended.put_split(18, 8, 30, 12, c.sow);
        feed(collector, sfrbx(3, c.sv_id, extended.words()));
        D1Bits page_8 = d1_page(5, c.sv_id == 1 ? 36 : 8, c.sow + 30);
        page_8.put(189, 8, 753 % 256);
        page_8.put_split(197, 5, 210, 3, toa);
        feed(collector, sfrbx(3, c.sv_id, page_8.words()));
        EXPECT_TRUE(collector.problems().empty());

        auto almanacs = collector.almanacs(2109);
        std::vector<int> prns;
        for (const auto& a : almanacs) prns.push_back(a.prn);
        EXPECT_EQ(prns, c.prn ? std::vector<int>{c.prn} : std::vector<int>{});
        if (almanacs.empty()) continue;
        const gnss::KeplerianEphemeris& a = almanacs[0];
        EXPECT_TRUE(a.almanac);
        EXPECT_EQ(a.week, 753);
        EXPECT_EQ(a.toe_s, toa * 4096.0);
        EXPECT_EQ(std::string_view(a.message), c.sv_id == 1 ? "D2" : "D1");
        EXPECT_DOUBLE_EQ(a.sqrt_a_m, meo.sqrt_a * std::ldexp(1, -11));
        EXPECT_DOUBLE_EQ(a.m0_rad, meo.m0 * std::ldexp(pi, -23));
        // PRN 59-63 are GEOs: their delta i counts from 0, the others' from
        // 0.30 semicircles, whose orbit stays within the ephemeris's.
        if (a.prn >= 59) {
            EXPECT_DOUBLE_EQ(a.i0_rad, meo.delta_i * std::ldexp(pi, -19));
        } else {
            EXPECT_LT(farthest_m(a, c29), 1500);
        }
    }
}

// Subframe 5 page 24 (D2: 116) gives the health of the PRNs its AmID names,
// laid out as page 7's, its AmID after the thirteenth; it counts only as
// the extended almanac's pages do.
TEST(BeidouAlmanac, ExtendedHealthPage) {
    auto health_page = [](int page, int am_id) {
        D1Bits s = d1_page(5, page, 345624);
        s.put_parts({{50, 2}, {60, 7}}, 0x1FF);  // the first PRN: all ones
        s.put_parts({{76, 6}, {90, 3}}, 0x100);  // the third: the clock
        s.put(128, 9, 0x0C0);                    // the seventh: the signals
        s.put_parts({{198, 4}, {210, 5}}, 0x081);  // the thirteenth
        s.put(215, 2, am_id);
        return *ubx::d1_subframe(to_array(s.words()));
    };
    struct Case {
        int page, am_id;
        bool d2, announced;
        int first, count;  // the PRNs listed
    } cases[] = {
        {24, 1, false, true, 31, 13}, {24, 2, false, true, 44, 13}, {24, 3, false, true, 57, 7},
        {24, 0, false, true, 0, 0},   {24, 1, false, false, 0, 0},  {116, 2, true, true, 44, 13},
        {116, 2, true, false, 0, 0},  {24, 1, true, true, 0, 0},  // D2 page 24: no health page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " AmID " << c.am_id << (c.d2 ? " D2" : " D1")
                                        << (c.announced ? " announced" : ""));
        auto health = ubx::d1_almanac_health(health_page(c.page, c.am_id), c.d2, c.announced);
        ASSERT_EQ(health.size(), static_cast<std::size_t>(c.count));
        for (std::size_t i = 0; i < health.size(); ++i) {
            EXPECT_EQ(health[i].first, c.first + static_cast<int>(i));
            int expected = i == 0 ? 0x1FF : i == 2 ? 0x100 : i == 6 ? 0x0C0 : i == 12 ? 0x081 : 0;
            EXPECT_EQ(health[i].second, expected) << health[i].first;
        }
    }

    // Through the collector: the health reaches PRN 35's almanac once the
    // frame's subframe 4 announced the page.
    const gnss::KeplerianEphemeris& c29 = f9p_ephemeris('C');
    int toa = static_cast<int>(std::lround(c29.toe_s / 4096));
    RawAlmanac meo = reduced(c29, toa * 4096.0, beidou_units(0.30));
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "not announced");
        ubx::NavigationCollector collector;
        D1Bits almanac_frame_4 = d1_almanac_page(4, 15, 3, RawAlmanac{}, toa);
        almanac_frame_4.put_split(18, 8, 30, 12, 345618);
        D1Bits almanac = d1_almanac_page(5, 15, 1, meo, toa);
        almanac.put_split(18, 8, 30, 12, 345624);
        D1Bits health_frame_4 = d1_almanac_page(4, 24, announced ? 3 : 0, RawAlmanac{}, toa);
        health_frame_4.put_split(18, 8, 30, 12, 345618 + 270);
        D1Bits health = d1_page(5, 24, 345624 + 270);
        health.put(102, 9, 0x042);  // Hea35, the fifth
        health.put(215, 2, 1);
        for (const D1Bits* page : {&almanac_frame_4, &almanac, &health_frame_4, &health})
            feed(collector, sfrbx(3, 19, page->words()));
        auto almanacs = collector.almanacs(2109);
        ASSERT_EQ(almanacs.size(), 1u);
        EXPECT_EQ(almanacs[0].prn, 35);
        EXPECT_EQ(almanacs[0].health, announced ? 0x042 : 0);
    }
}

// Whether an AmEpID announces the extended pages: 11 and heard in the
// same round, the week's end crossed.
TEST(BeidouAlmanac, AmEpIdAnnouncesWithinItsRound) {
    struct Case {
        std::uint32_t heard_sow;
        int am_ep_id;
        std::uint32_t page_sow;
        bool d2, announced;
    } cases[] = {
        {345618, 3, 345624, false, true},  {345618, 1, 345624, false, false}, {345588, 3, 345624, false, false},
        {345624, 3, 345624, false, true},  {604794, 3, 0, false, true},       {604770, 3, 6, false, false},
        {345600, 3, 345957, true, true},   {345600, 3, 345960, true, false},  {604500, 3, 50, true, true},
        {345600, 0, 345603, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ubx::almanac_extension_announced({c.heard_sow, c.am_ep_id}, c.page_sow, c.d2), c.announced)
            << c.heard_sow << " " << c.am_ep_id << " " << c.page_sow << (c.d2 ? " D2" : " D1");
}

// ---- QZSS ----

// J01's broadcast ephemeris of 2020-06-25 11:00 GPS (toe 385200 s of GPS
// week 2111) in tests/data/rinex/ESBC00DNK_R_20201770000_01D_MN.rnx.gz.
gnss::KeplerianEphemeris j01_ephemeris() {
    gnss::KeplerianEphemeris e;
    e.system = 'J';
    e.prn = 1;
    e.week = 2111;
    e.toe_s = 385200;
    e.crs_m = -3.591562500000e+02;
    e.delta_n_rad_per_s = 1.487561962927e-09;
    e.m0_rad = 2.868171997688e+00;
    e.cuc_rad = -1.077167689800e-05;
    e.eccentricity = 7.578011264559e-02;
    e.cus_rad = 3.583729267120e-05;
    e.sqrt_a_m = 6.493466983795e+03;
    e.cic_rad = 1.190230250359e-06;
    e.omega0_rad = -2.201465120842e+00;
    e.cis_rad = 1.600012183189e-06;
    e.i0_rad = 7.264422575902e-01;
    e.crc_m = -1.024000000000e+03;
    e.omega_rad = -1.556061202938e+00;
    e.omega_dot_rad_per_s = -2.021155617816e-09;
    e.idot_rad_per_s = 1.379343169465e-09;
    return e;
}

// The ten 24-bit data words of a subframe 4 almanac page (IS-GPS-200,
// Figure 20-1 sheet 4), data ID 3.
ubx::LnavWords lnav_page(int sv_id, std::uint32_t word3_low16, std::uint32_t word4, const RawAlmanac& r, int health) {
    ubx::LnavWords w{};
    w[0] = 0x8Bu << 16;
    w[1] = 64000u << 7 | 4u << 2;  // TOW count, subframe 4
    w[2] = 3u << 22 | static_cast<std::uint32_t>(sv_id) << 16 | word3_low16;
    w[3] = word4;
    w[4] = static_cast<std::uint32_t>(r.omega_dot & 0xFFFF) << 8 | static_cast<std::uint32_t>(health);
    w[5] = static_cast<std::uint32_t>(r.sqrt_a) & 0xFFFFFF;
    w[6] = static_cast<std::uint32_t>(r.omega0) & 0xFFFFFF;
    w[7] = static_cast<std::uint32_t>(r.omega) & 0xFFFFFF;
    w[8] = static_cast<std::uint32_t>(r.m0) & 0xFFFFFF;
    std::uint32_t af0 = static_cast<std::uint32_t>(r.af0) & 0x7FF;
    w[9] = (af0 >> 3) << 16 | (static_cast<std::uint32_t>(r.af1) & 0x7FF) << 5 | (af0 & 7) << 2;
    return w;
}

// The subframe as RXM-SFRBX hands it: each word with its parity (found
// among the 64 that the decoder's check accepts) and D29*, D30* of the word
// before in bits 31-30.
std::vector<std::uint8_t> sfrbx_lnav(int gnss_id, int sv_id, const ubx::LnavWords& data) {
    std::vector<std::uint32_t> words;
    bool d29 = false, d30 = false;
    for (std::uint32_t d : data) {
        std::uint32_t sent = (d30 ? d ^ 0xFFFFFF : d) << 6, word = 0;
        for (std::uint32_t parity = 0; parity < 64; ++parity)
            if (ubx::lnav_parity_holds(sent | parity, d29, d30)) word = sent | parity;
        words.push_back(static_cast<std::uint32_t>(d29) << 31 | static_cast<std::uint32_t>(d30) << 30 | word);
        d29 = (word >> 1) & 1;
        d30 = word & 1;
    }
    return sfrbx(gnss_id, sv_id, words);
}

TEST(QzssAlmanac, PagesOfDataId3) {
    // IS-QZSS-PNT: a quasi-zenith orbit's e counts from 0.06 and its i from
    // 0.25 semicircles (GPS units: e 2^-21, angles 2^-23 semicircles,
    // delta i 2^-19, OMEGA dot 2^-38 semicircles/s).
    gnss::KeplerianEphemeris j01 = j01_ephemeris();
    const int toa = 94;  // 385024 s, 2^12 s units
    AlmanacUnits units{std::ldexp(1, -11), 0, std::ldexp(1, -21), std::ldexp(1, -23), std::ldexp(1, -19), 0.25,
                       std::ldexp(1, -38)};
    j01.eccentricity -= 0.06;  // the page holds e above its reference
    RawAlmanac qzo = reduced(j01, toa * 4096.0, units);
    j01.eccentricity += 0.06;
    ASSERT_GT(qzo.eccentricity, 32767);  // J01's e over 0.0756: the field read unsigned
    // SV ID 7 (geostationary): e and i from 0: e 2^-12, i 2^-10 semicircles.
    RawAlmanac geo{static_cast<std::int64_t>(6493.5 * 2048), 512, 512, -100, 0, 0, 0, -3, 2};

    ubx::NavigationCollector collector;
    auto page = [&](int sv_id, const RawAlmanac& r) {
        return lnav_page(sv_id, static_cast<std::uint32_t>(r.eccentricity),
                         static_cast<std::uint32_t>(toa) << 16 | (static_cast<std::uint32_t>(r.delta_i) & 0xFFFF), r, 0);
    };
    for (const auto& words : {page(1, qzo), page(7, geo), page(10, geo)}) feed(collector, sfrbx_lnav(5, 1, words));
    // A GPS satellite's page of data ID 1 for SV ID 1 is GPS's almanac.
    ubx::LnavWords gps = page(1, geo);
    gps[2] = (gps[2] & 0x3FFFFF) | 1u << 22;
    feed(collector, sfrbx_lnav(0, 5, gps));
    // SV ID 51: toa and WNa (GPS week 2111 modulo 256).
    ubx::LnavWords time{};
    time[0] = 0x8Bu << 16;
    time[1] = 64001u << 7 | 5u << 2;
    time[2] = 3u << 22 | 51u << 16 | static_cast<std::uint32_t>(toa) << 8 | 2111 % 256;
    feed(collector, sfrbx_lnav(5, 1, time));
    EXPECT_TRUE(collector.problems().empty());

    auto almanacs = collector.almanacs(2111);
    ASSERT_EQ(almanacs.size(), 2u);  // SV ID 10 has no almanac place
    const gnss::KeplerianEphemeris &a1 = almanacs[0], &a7 = almanacs[1];
    EXPECT_EQ(a1.system, 'J');
    EXPECT_EQ(a1.prn, 1);
    EXPECT_EQ(a1.week, 2111);
    EXPECT_EQ(a1.toe_s, 385024);
    EXPECT_TRUE(a1.almanac);
    EXPECT_NEAR(a1.eccentricity, j01.eccentricity, std::ldexp(1, -21));
    // 1.4 km: the harmonic terms the almanac lacks (Crc -1024 m); a GPS
    // reference (e from 0, i from 0.30 semicircles) would put it thousands
    // of km off.
    EXPECT_LT(farthest_m(a1, j01), 2000);
    EXPECT_EQ(a7.prn, 7);
    EXPECT_DOUBLE_EQ(a7.eccentricity, 1.0 / 4096);
    EXPECT_DOUBLE_EQ(a7.i0_rad, pi / 1024);
    EXPECT_DOUBLE_EQ(a7.sqrt_a_m, 6493.5);
    EXPECT_DOUBLE_EQ(a7.omega_dot_rad_per_s, -100 * std::ldexp(pi, -38));
    EXPECT_DOUBLE_EQ(a7.af0_s, -3 * std::ldexp(1, -20));
    EXPECT_DOUBLE_EQ(a7.af1, 2 * std::ldexp(1, -38));
    EXPECT_TRUE(collector.gps_almanac(2111).size() == 1 && collector.gps_almanac(2111)[0].prn == 1);
}

} // namespace
