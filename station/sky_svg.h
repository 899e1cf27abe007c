// /sky.svg: the sky plot of gnss-sky for the snapshot's site at an
// instant, from the snapshot's sets; without a site, a plain picture that
// says so.
#pragma once

#include "station/board.h"

#include <cstdint>
#include <string>

namespace station {

// The tracks of the hour after the instant.
inline constexpr double sky_span_s = 3600;

std::string sky_svg(const Snapshot& snapshot, std::int64_t at_unix);

} // namespace station
