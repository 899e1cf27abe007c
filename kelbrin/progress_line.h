// The progress of a long conversion on the screen: a run that has fitted for
// two seconds shows "Fitting: 37 of 120 satellites" on one row, rewritten as
// each satellite is done, and ends the row when the fits are over. Only on a
// terminal: a pipe, a file or a log gets nothing, so what scripts read stays
// the same however long a run takes.
#pragma once

#include "convert/rinex_sets.h"

#include <chrono>

namespace kelbrin {

class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // What convert/ calls after each satellite; valid while this lives.
    convert::SatelliteProgress callback();

private:
    void show(std::size_t done, std::size_t all);

    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
};

// How long a run goes on before its progress is shown.
inline constexpr std::chrono::seconds progress_after{2};

} // namespace kelbrin
