// The tick: ticks at fixed instants of the monotonic clock, a countdown that
// falls by one per tick and stays at zero, and waits of n ticks that last
// between n - 1 and n ticks.
#include "receiver/tick.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace receiver {
namespace {

constexpr std::int64_t P = tick_nanoseconds;

TEST(Tick, LengthIsOneEighteenPointTwoZeroSixFifthOfASecond) {
    EXPECT_NEAR(1e9 / static_cast<double>(P), 18.2065, 1e-6);
}

TEST(Tick, TicksFallAtFixedInstants) {
    struct Case {
        std::int64_t from, to, ticks;
    };
    const Case cases[] = {
        {0, P - 1, 0}, {0, P, 1},           {P - 1, P, 1},       {P / 2, P / 2 + P, 1},
        {5 * P + 1, 7 * P - 1, 1},          {5 * P - 1, 7 * P, 3}, {-1, 0, 1},
        {-P, -1, 0},   {1'000'000'000'000'000 * 3 + 1, 1'000'000'000'000'000 * 3 + P, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ticks_between(c.from, c.to), c.ticks) << c.from << " .. " << c.to;
}

TEST(Tick, CountdownFallsOnePerTickAndStaysAtZero) {
    struct Case {
        std::uint16_t value;
        std::int64_t elapsed;
        std::uint16_t left;
    };
    const Case cases[] = {{0, 0, 0},  {0, 1, 0},  {0, 1000, 0}, {5, 0, 5},         {5, 3, 2},
                          {5, 5, 0},  {5, 6, 0},  {36, 35, 1},  {65535, 1, 65534}, {65535, 70000, 0}};
    for (const Case& c : cases) EXPECT_EQ(countdown_after(c.value, c.elapsed), c.left) << c.value << " " << c.elapsed;
}

// The wait of tick_wait on a synthetic clock: from the instant it starts,
// sleep to the next tick until the countdown is zero.
std::int64_t wait_length(std::uint16_t n, std::int64_t start) {
    std::int64_t now = start;
    int sleeps = 0;
    while (countdown_after(n, ticks_between(start, now)) != 0) {
        now += nanoseconds_to_next_tick(now);
        ++sleeps;
    }
    EXPECT_EQ(sleeps, n);  // one wake-up per tick, no spinning
    return now - start;
}

TEST(Tick, AWaitOfNTicksLastsBetweenNMinusOneAndNTicks) {
    const std::int64_t phases[] = {0, 1, P / 3, P / 2, P - 1};
    for (std::uint16_t n : {1, 2, 5, 36, 40, 90}) {
        for (std::int64_t phase : phases) {
            std::int64_t start = 123'456 * P + phase;
            std::int64_t length = wait_length(n, start);
            EXPECT_GT(length, (n - 1) * P) << n << " " << phase;
            EXPECT_LE(length, n * P) << n << " " << phase;
        }
    }
    EXPECT_EQ(wait_length(0, 77 * P + 5), 0);
}

TEST(Tick, NextTickIsNeverNowAndNeverMoreThanOneTickAway) {
    for (std::int64_t instant : {std::int64_t{0}, std::int64_t{1}, P - 1, P, std::int64_t{-1}, 9 * P + P / 2}) {
        std::int64_t next = nanoseconds_to_next_tick(instant);
        EXPECT_GT(next, 0);
        EXPECT_LE(next, P);
        EXPECT_EQ(tick_index(instant + next), tick_index(instant) + 1);
    }
}

TEST(Tick, CountdownFallsOnlyWhileHooked) {
    tick_unhook();
    set_tick_countdown(1);
    ::poll(nullptr, 0, static_cast<int>(2 * P / 1'000'000) + 10);
    EXPECT_EQ(tick_countdown(), 1);  // no tick while unhooked
    tick_hook();
    tick_wait(2);
    EXPECT_EQ(tick_countdown(), 0);
    ::poll(nullptr, 0, static_cast<int>(P / 1'000'000) + 10);
    EXPECT_EQ(tick_countdown(), 0);
    tick_unhook();
}

} // namespace
} // namespace receiver
