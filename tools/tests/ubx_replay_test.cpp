#include "tools/ubx_replay.h"

#include "ubx/configuration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

std::vector<std::uint8_t> read_log(const std::string& name) {
    std::ifstream file(std::string(TEST_DATA_DIR) + "/ubx/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t u32(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::uint32_t>(p[at]) | static_cast<std::uint32_t>(p[at + 1]) << 8 |
           static_cast<std::uint32_t>(p[at + 2]) << 16 | static_cast<std::uint32_t>(p[at + 3]) << 24;
}

TEST(UbxReplay, SubframesArePacedBySixSeconds) {
    auto messages = ubxsim::replay_schedule(read_log("gpsd_ublox-ned-m8t-sbfrx3.log"));
    ASSERT_EQ(messages.size(), 165u);
    // The first subframe's handover word: the next subframe starts at TOW
    // 442584 s (gpsd's TOW17 for it), so that is when this one ended.
    EXPECT_EQ(ubxsim::message_time_ms(messages[0].frame), 442'584'000);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].at_ms, static_cast<std::int64_t>(i) * 6000) << i;
        EXPECT_EQ(messages[i].bytes.size(), messages[i].frame.payload.size() + 8);
        EXPECT_EQ(messages[i].bytes[0], 0xB5);
    }
}

TEST(UbxReplay, MixedLogRunsForwardFromNavigationTimes) {
    auto messages = ubxsim::replay_schedule(read_log("gpsd_ublox-zed-f9p-sfrbx.log"));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().at_ms, 0);
    for (std::size_t i = 1; i < messages.size(); ++i) EXPECT_GE(messages[i].at_ms, messages[i - 1].at_ms);
    // About 19 s of NAV epochs, nothing stretched into minutes.
    EXPECT_GT(messages.back().at_ms, 10'000);
    EXPECT_LT(messages.back().at_ms, 60'000);
}

TEST(UbxReplay, WeekRolloverAndGapsCountOn) {
    auto nav = [](std::uint32_t itow) {
        std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(itow), static_cast<std::uint8_t>(itow >> 8),
                                          static_cast<std::uint8_t>(itow >> 16), static_cast<std::uint8_t>(itow >> 24)};
        return ubx::encode(0x01, 0x20, payload);
    };
    std::vector<std::uint8_t> log;
    for (std::uint32_t itow : {604'799'000u, 0u, 1'000u, 500'000u, 501'000u, 500'500u}) {
        auto frame = nav(itow);
        log.insert(log.end(), frame.begin(), frame.end());
    }
    auto messages = ubxsim::replay_schedule(log);
    ASSERT_EQ(messages.size(), 6u);
    std::vector<std::int64_t> at;
    for (const auto& m : messages) at.push_back(m.at_ms);
    // Over the week's end: 1 s; a gap of minutes: 1 s; backwards: standing still.
    EXPECT_EQ(at, (std::vector<std::int64_t>{0, 1000, 2000, 3000, 4000, 4000}));
}

TEST(UbxReplay, AlmanacAnswersCarryThePagesWords) {
    auto answers = ubxsim::almanac_answers(ubxsim::replay_schedule(read_log("gpsd_ublox-ned-m8t-sbfrx3.log")));
    ASSERT_FALSE(answers.empty());
    std::map<std::uint32_t, std::vector<std::uint8_t>> by_prn;
    for (const auto& frame : answers) {
        auto decoded = ubx::decode_all(frame);
        ASSERT_EQ(decoded.size(), 1u);
        ASSERT_EQ(ubx::id_of(decoded[0]), ubx::aid_alm);
        ASSERT_EQ(decoded[0].payload.size(), 40u);
        by_prn[u32(decoded[0].payload, 0)] = decoded[0].payload;
    }
    // The raw integers gpsd decoded from the same pages (the log's .chk).
    struct Expected {
        std::uint32_t prn, e, sqrt_a;
    };
    for (Expected x : {Expected{26, 10116, 10554572}, Expected{3, 6580, 10554817}, Expected{27, 17425, 10554629}}) {
        ASSERT_TRUE(by_prn.count(x.prn)) << x.prn;
        const auto& p = by_prn[x.prn];
        EXPECT_EQ(u32(p, 8) & 0xFFFF, x.e) << x.prn;         // word 3: eccentricity
        EXPECT_EQ(u32(p, 8 + 3 * 4), x.sqrt_a) << x.prn;     // word 6: sqrt(A)
        EXPECT_EQ(u32(p, 4), 2117u) << x.prn;                // 2020-08-07 is in GPS week 2117
    }
    EXPECT_EQ(ubx::decode_all(ubxsim::no_almanac_answer(7))[0].payload.size(), 8u);
}

} // namespace
