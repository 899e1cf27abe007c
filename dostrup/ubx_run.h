// dostrup --ubx: the navigation message from a u-blox receiver, kept as the
// capture, written as a RINEX navigation file and (when whole) a YUMA GPS
// almanac, and handed over to the converter.
#pragma once

#include "dostrup/options.h"

namespace dostrup {

// Never returns on success: the converter takes the process over.
int run_ubx(const Options& options);

} // namespace dostrup
