// The tick, made from the monotonic clock. Nothing runs in the background:
// the countdown is worked out from the instant it was set and the ticks that
// have fallen since, whenever the foreground reads it.
#include "receiver/tick.h"

#include <cerrno>
#include <ctime>
#include <poll.h>

namespace receiver {
namespace {

bool hooked = false;
// The countdown as last set (or as it stood when the tick was removed), and
// the instant from which ticks are taken off it.
std::uint16_t countdown_value = 0;
std::int64_t countdown_since = 0;

void sleep_until_next_tick() {
    int timeout = milliseconds_to_next_tick();
    while (::poll(nullptr, 0, timeout) < 0 && errno == EINTR) {
    }
}

} // namespace

std::int64_t tick_index(std::int64_t instant) {
    std::int64_t index = instant / tick_nanoseconds;
    if (instant % tick_nanoseconds < 0) --index;  // floor for instants before zero
    return index;
}

std::int64_t ticks_between(std::int64_t from, std::int64_t to) { return tick_index(to) - tick_index(from); }

std::uint16_t countdown_after(std::uint16_t value, std::int64_t elapsed) {
    if (elapsed <= 0) return value;
    if (elapsed >= value) return 0;
    return static_cast<std::uint16_t>(value - elapsed);
}

std::int64_t nanoseconds_to_next_tick(std::int64_t instant) {
    return (tick_index(instant) + 1) * tick_nanoseconds - instant;
}

std::int64_t monotonic_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void tick_hook() {
    if (hooked) return;
    hooked = true;
    countdown_since = monotonic_now();
}

void tick_unhook() {
    if (!hooked) return;
    countdown_value = tick_countdown();
    hooked = false;
}

void set_tick_countdown(std::uint16_t n) {
    countdown_value = n;
    countdown_since = monotonic_now();
}

std::uint16_t tick_countdown() {
    if (!hooked) return countdown_value;
    return countdown_after(countdown_value, ticks_between(countdown_since, monotonic_now()));
}

void tick_wait(std::uint16_t n) {
    set_tick_countdown(n);
    // Without the tick hooked the countdown stands still; the wait then
    // still lasts its n ticks instead of forever.
    std::int64_t start = countdown_since;
    while (countdown_after(n, ticks_between(start, monotonic_now())) != 0) sleep_until_next_tick();
}

int milliseconds_to_next_tick() {
    std::int64_t ns = nanoseconds_to_next_tick(monotonic_now());
    return static_cast<int>((ns + 999'999) / 1'000'000);
}

} // namespace receiver
