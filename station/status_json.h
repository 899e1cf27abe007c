// /status: the snapshot as JSON for people and for the page: each source
// with its state and last message, each satellite's set with its epoch, the
// data it was fitted to and their ages, the uptime and the counts.
#pragma once

#include "station/board.h"

#include <cstdint>
#include <string>

namespace station {

std::string status_json(const Snapshot& snapshot, std::int64_t now_unix);

// The set's epoch, seconds since 1970 (UTC).
double epoch_unix(const tle::ElementSet& set);

} // namespace station
