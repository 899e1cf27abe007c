// The tick: 18.2065 ticks a second (54.925 ms each) from the monotonic clock,
// and one countdown that the foreground sets and polls and that falls by one
// per tick down to zero.
#pragma once

#include <cstdint>

namespace dostrup {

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

} // namespace dostrup
