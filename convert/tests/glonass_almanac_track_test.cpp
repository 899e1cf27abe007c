#include "convert/glonass_almanac_track.h"
#include "orbit/glonass_orbit.h"
#include "ubx/navigation_collector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// The M10's superframe of 2023-06-28 (GPS - UTC 18 s): for each slot whose
// broadcast ephemeris came too, the almanac's sampled orbit lies within a
// few kilometres of the broadcast state at tb, and the samples follow each
// other every half hour.
TEST(GlonassAlmanacTrack, SamplesMeetTheBroadcastStates) {
    std::ifstream in(std::string(CONVERT_TEST_DATA_DIR) + "/ubx/gpsd_ublox-glo.log", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ubx::NavigationCollector collector = ubx::collect(bytes);
    auto ephemerides = collector.glonass_ephemerides(18);
    auto almanacs = collector.glonass_almanacs();
    ASSERT_EQ(ephemerides.size(), 4u);
    ASSERT_EQ(almanacs.size(), 24u);
    for (const gnss::GlonassEphemeris& e : ephemerides) {
        SCOPED_TRACE(e.slot);
        const gnss::GlonassAlmanac& a = almanacs[static_cast<std::size_t>(e.slot - 1)];
        ASSERT_EQ(a.slot, e.slot);
        auto samples = convert::glonass_almanac_samples(a, e.reference_gps_seconds - 3600, e.reference_gps_seconds, 18);
        ASSERT_EQ(samples.size(), 3u);
        EXPECT_EQ(samples[1].fit_half_interval_s, 900);
        const auto& at_tb = std::get<gnss::GlonassEphemeris>(samples.back().orbit);
        EXPECT_EQ(at_tb.reference_gps_seconds, e.reference_gps_seconds);
        double d = 0;
        for (int k = 0; k < 3; ++k) d += std::pow(at_tb.position_km[k] - e.position_km[k], 2);
        EXPECT_LT(std::sqrt(d), 5.0);
        // The samples carried by the broadcast orbit's own integration meet the next one.
        const auto& next_sample = std::get<gnss::GlonassEphemeris>(samples[1].orbit);
        auto carried = orbit::position_ecef_m(std::get<gnss::GlonassEphemeris>(samples[0].orbit),
                                              next_sample.reference_gps_seconds);
        const auto& next = next_sample.position_km;
        double gap = std::hypot(carried[0] / 1000 - next[0], carried[1] / 1000 - next[1], carried[2] / 1000 - next[2]);
        EXPECT_LT(gap, 2.0);
    }
    // An almanac without its date gives no samples.
    gnss::GlonassAlmanac undated = almanacs[0];
    undated.four_year_interval = 0;
    EXPECT_TRUE(convert::glonass_almanac_samples(undated, 0, 7200, 18).empty());
}

} // namespace
