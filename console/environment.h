// The process environment and the PC clock.
#pragma once

namespace console {

// Puts "TZ=NZT12" into the environment and takes it up: a fixed zone with no
// daylight-saving rule. False when the environment refuses it.
bool set_time_zone();

// Calendar year of the clock's current local date.
int read_clock_year();

// The clock years the programs work in: 1999 to 2036.
bool clock_year_accepted(int year);

// The three red lines that refuse any other clock year; leaves the colour
// white.
void report_clock_year_refused();

} // namespace console
