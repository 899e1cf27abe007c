// The process environment and the PC clock.
#pragma once

namespace console {

// Puts "TZ=NZT12" into the environment and takes it up: a fixed zone with no
// daylight-saving rule. False when the environment refuses it.
bool set_time_zone();

// Calendar year of the clock's current local date.
int read_clock_year();

} // namespace console
