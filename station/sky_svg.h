// /sky.svg: the sky plot that gnss-sky draws (sky/drawing.h) for the
// snapshot's site at an instant, from the snapshot's sets; without a site,
// a plain picture that says so.
#pragma once

#include "station/board.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace station {

// The tracks of the hour after the instant.
inline constexpr double sky_span_s = 3600;

std::string sky_svg(const Snapshot& snapshot, std::int64_t at_unix);

// The plot of the minute, drawn once per snapshot and minute however many
// clients ask (a drawing takes a good part of a second on a small
// computer); one drawing at a time.
class SkyPlots {
public:
    std::shared_ptr<const std::string> plot(const Snapshot& snapshot, std::int64_t now_unix);

private:
    std::mutex mutex_;
    std::uint64_t generation_ = 0;
    std::int64_t minute_ = -1;
    std::shared_ptr<const std::string> svg_;
};

} // namespace station
