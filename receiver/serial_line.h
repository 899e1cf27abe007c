// The line settings of the serial port: raw 8N1 (or whatever SerialSettings
// ask for) at a standard rate, receiver on, modem control ignored and no
// hang-up on close.
#pragma once

#include "receiver/serial_port.h"

#include <termios.h>

namespace receiver {

// The standard rate nearest to a requested baud rate; 0 when the request is
// not a rate at all (zero or negative).
int standard_rate(int baud);

// The termios speed constant for a standard rate.
speed_t speed_constant(int rate);

// `current` turned into the raw line that `settings` describe.
termios line_settings(const termios& current, const SerialSettings& settings);

} // namespace receiver
