// The capture store: repeats kept once, the 48 hours of data time, and the
// dating messages thinned; what it keeps reads back as the same log.
#include "gnss-station/store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gnss_station {
namespace {

ubx::Frame frame(std::uint8_t message_class, std::uint8_t id, std::vector<std::uint8_t> payload) {
    ubx::Frame f;
    f.message_class = message_class;
    f.message_id = id;
    f.stated_length = payload.size();
    f.payload = std::move(payload);
    return f;
}

// NAV-TIMEGPS at a time of week (s) of a full week, valid.
ubx::Frame nav_timegps(int week, double seconds_of_week) {
    std::vector<std::uint8_t> p(16, 0);
    auto itow = static_cast<std::uint32_t>(seconds_of_week * 1000);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(itow >> (8 * i));
    p[8] = static_cast<std::uint8_t>(week & 0xFF);
    p[9] = static_cast<std::uint8_t>(week >> 8);
    p[10] = 18;
    p[11] = 0x07;
    return frame(0x01, 0x20, p);
}

// RXM-SFRBX of a GPS satellite: ten words, the first two (TLM, HOW) as
// given, the rest filled with `data`.
ubx::Frame gps_subframe(std::uint8_t sv, std::uint8_t how, std::uint8_t data) {
    std::vector<std::uint8_t> p = {0, sv, 0, 0, 10, 0, 2, 0};
    for (int word = 0; word < 10; ++word)
        for (int b = 0; b < 4; ++b) p.push_back(word == 1 ? how : word == 0 ? 0x8B : data);
    return frame(0x02, 0x13, p);
}

TEST(CaptureStore, AGpsSubframeSentAgainWithAnotherTimeOfWeekIsKeptOnce) {
    CaptureStore store;
    EXPECT_TRUE(store.take(gps_subframe(5, 1, 0x11)));
    EXPECT_FALSE(store.take(gps_subframe(5, 2, 0x11)));  // the same words, a later HOW
    EXPECT_TRUE(store.take(gps_subframe(5, 3, 0x22)));   // new data
    EXPECT_TRUE(store.take(gps_subframe(6, 4, 0x11)));   // another satellite
    EXPECT_EQ(store.messages(), 3u);
}

TEST(CaptureStore, CommandAnswersAreNotKept) {
    CaptureStore store;
    EXPECT_FALSE(store.take(frame(0x05, 0x01, {0x06, 0x01})));  // ACK-ACK
    EXPECT_FALSE(store.take(frame(0x0A, 0x04, std::vector<std::uint8_t>(40, 'x'))));  // MON-VER
    EXPECT_EQ(store.messages(), 0u);
}

TEST(CaptureStore, KeepsTheDataOfThe48HoursBeforeTheNewestTime) {
    CaptureStore store;
    const int week = 2117;
    ASSERT_TRUE(store.take(nav_timegps(week, 0)));
    ASSERT_TRUE(store.newest_data_seconds().has_value());
    ASSERT_TRUE(store.take(gps_subframe(5, 1, 0x11)));
    // A day on: both stay.
    store.take(nav_timegps(week, 86400));
    store.take(gps_subframe(5, 1, 0x22));
    EXPECT_EQ(store.messages(), 4u);
    // Two days and a bit after the first: what came at 0 goes, and its
    // subframe may be kept again when it comes again.
    store.take(nav_timegps(week, 2 * 86400 + 60));
    store.take(gps_subframe(5, 1, 0x33));
    EXPECT_EQ(store.messages(), 4u);
    EXPECT_TRUE(store.take(gps_subframe(5, 9, 0x11)));
}

TEST(CaptureStore, DatingMessagesOneEveryTenMinutesOfDataTime) {
    CaptureStore store;
    int kept = 0;
    for (int second = 0; second < 3600; ++second) kept += store.take(nav_timegps(2117, second)) ? 1 : 0;
    EXPECT_EQ(kept, 6);
}

TEST(CaptureStore, StaysBoundedOverDaysOfNewData) {
    CaptureStore store;
    std::size_t most = 0;
    for (int hour = 0; hour < 24 * 10; ++hour) {
        store.take(nav_timegps(2117 + hour / 168, (hour % 168) * 3600.0));
        for (std::uint8_t sv = 1; sv <= 32; ++sv) store.take(gps_subframe(sv, 1, static_cast<std::uint8_t>(hour)));
        if (hour >= 72) most = std::max(most, store.messages());
    }
    // 49 hours of 32 subframes and a solution, at most.
    EXPECT_LE(most, 49u * 33u);
    EXPECT_GE(most, 47u * 33u);
}

TEST(CaptureStore, ItsLogReadsBackAsTheSameMessages) {
    CaptureStore store;
    store.take(nav_timegps(2117, 100));
    store.take(gps_subframe(5, 1, 0x11));
    store.take(gps_subframe(7, 1, 0x12));
    CaptureStore again;
    again.take_log(store.log());
    EXPECT_EQ(again.log(), store.log());
    EXPECT_EQ(again.messages(), 3u);
}

} // namespace
} // namespace gnss_station
