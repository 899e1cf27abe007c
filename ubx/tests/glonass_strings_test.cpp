#include "ubx/glonass_strings.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

namespace {

std::vector<std::uint8_t> read_bytes(const std::string& name) {
    std::ifstream in(std::string(UBX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double norm(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A string 1 as an M10 sent it (slot 3, channel 5).
const std::uint32_t string_1[3] = {0x08474D5F, 0x9F90091E, 0x19D93800};

TEST(GlonassStrings, HammingCodeFindsEveryTurnedBit) {
    EXPECT_TRUE(ubx::glonass_hamming_holds(ubx::glonass_string(string_1[0], string_1[1], string_1[2])));
    for (int bit = 0; bit < 85; ++bit) {
        std::uint32_t w[3] = {string_1[0], string_1[1], string_1[2]};
        if (bit < 32) w[0] ^= 1u << bit;
        else if (bit < 64) w[1] ^= 1u << (bit - 32);
        else w[2] ^= 1u << (bit - 64 + 11);
        auto s = ubx::glonass_string(w[0], w[1], w[2]);
        // Bit 85 (the idle bit, sent first) is outside the code.
        if (bit == 31) continue;
        EXPECT_FALSE(ubx::glonass_hamming_holds(s)) << bit;
    }
}

// A whole superframe of an M10 in Moscow, 2023-06-28: every string's code
// holds, the ephemerides are orbits at GLONASS height dated that day, and
// each slot's almanac names the carrier channel that its own strings came on.
TEST(GlonassStrings, SuperframeOfARealLog) {
    ubx::NavigationCollector collector = ubx::collect(read_bytes("gpsd_ublox-glo.log"));
    EXPECT_TRUE(collector.problems().empty()) << collector.problems().front();
    auto ephemerides = collector.glonass_ephemerides(18);
    ASSERT_FALSE(ephemerides.empty());
    std::map<int, int> channel_of_slot;
    using namespace std::chrono;
    double day_start = static_cast<double>((sys_days(2023y / June / 28) - sys_days(1980y / January / 6)).count()) * 86400.0;
    for (const gnss::GlonassEphemeris& e : ephemerides) {
        SCOPED_TRACE(e.slot);
        EXPECT_GE(e.slot, 1);
        EXPECT_LE(e.slot, 24);
        EXPECT_NEAR(norm(e.position_km), 25500, 100);
        // The inertial speed (the state is Earth-fixed: add the Earth's
        // rotation, 7.292115e-5 rad/s) of a near-circular orbit at that radius.
        const auto& r = e.position_km;
        const auto& v = e.velocity_km_per_s;
        const double w = 7.292115e-5;
        double speed = norm({v[0] - w * r[1], v[1] + w * r[0], v[2]});
        EXPECT_NEAR(speed, std::sqrt(398600.44 / norm(r)), 0.02);
        EXPECT_LT(norm(e.acceleration_km_per_s2), 1e-8);
        // tb in UTC(SU) on the log's day (UTC+3: the Moscow day may begin the evening before).
        EXPECT_GE(e.reference_gps_seconds, day_start - 3 * 3600);
        EXPECT_LT(e.reference_gps_seconds, day_start + 86400);
        channel_of_slot[e.slot] = e.frequency_channel;
    }
    auto almanac = collector.glonass_almanacs();
    EXPECT_EQ(almanac.size(), 24u);
    int checked = 0;
    for (const gnss::GlonassAlmanac& a : almanac) {
        SCOPED_TRACE(a.slot);
        EXPECT_LT(a.eccentricity, 0.01);
        EXPECT_NEAR(a.draconic_period_correction_s, -2655, 5);  // a draconic period of about 40545 s
        EXPECT_LT(std::fabs(a.inclination_correction_rad), 0.07);  // within 4 degrees of 63
        EXPECT_EQ(a.four_year_interval, 7);  // 2020-2023
        if (channel_of_slot.count(a.slot)) {
            EXPECT_EQ(a.frequency_channel, channel_of_slot[a.slot]);
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(channel_of_slot.size()));
    // Antipodal slots (n and n + 4 of a plane) share a carrier channel.
    ASSERT_EQ(almanac.size(), 24u);
    for (int slot = 1; slot <= 24; ++slot)
        if ((slot - 1) % 8 < 4) {
            EXPECT_EQ(almanac[slot - 1].frequency_channel, almanac[slot + 3].frequency_channel) << slot;
        }
    EXPECT_EQ(collector.complete_ephemerides().at('R').size(), channel_of_slot.size());
}

} // namespace
