// The tick: 18.2065 ticks a second (54.925 ms each) from the monotonic clock,
// and one countdown that the foreground sets and polls and that falls by one
// per tick down to zero.
#pragma once

#include <cstdint>

namespace receiver {

// Length of one tick in nanoseconds (1 s / 18.2065).
inline constexpr std::int64_t tick_nanoseconds = 54'925'439;

// Tick arithmetic on instants given in nanoseconds of the monotonic clock.
// Ticks fall at fixed instants: at every whole multiple of the tick length.
// The number of the tick that holds an instant.
std::int64_t tick_index(std::int64_t instant);
// Ticks that fall after `from` and no later than `to`.
std::int64_t ticks_between(std::int64_t from, std::int64_t to);
// The countdown set to `value` once `elapsed` ticks have fallen: one less per
// tick, never below zero.
std::uint16_t countdown_after(std::uint16_t value, std::int64_t elapsed);
// Nanoseconds from `instant` until the next tick falls (1 to one tick).
std::int64_t nanoseconds_to_next_tick(std::int64_t instant);
// The monotonic clock now, in nanoseconds.
std::int64_t monotonic_now();

void tick_hook();
void tick_unhook();

// Sets the countdown to n ticks.
void set_tick_countdown(std::uint16_t n);
// The countdown now: the ticks that have passed since it was set are taken
// off, never below zero.
std::uint16_t tick_countdown();

// Sets the countdown to n and sleeps until it is zero: between n - 1 and n
// ticks.
void tick_wait(std::uint16_t n);

// Milliseconds until the next tick falls due (for poll timeouts).
int milliseconds_to_next_tick();

} // namespace receiver
