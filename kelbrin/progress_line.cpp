#include "kelbrin/progress_line.h"

#include "console/console.h"
#include "text/number_text.h"

namespace kelbrin {

ProgressLine::ProgressLine() : start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
    if (shown_) console::end_progress_line();
}

convert::SatelliteProgress ProgressLine::callback() {
    return [this](std::size_t done, std::size_t all) { show(done, all); };
}

void ProgressLine::show(std::size_t done, std::size_t all) {
    if (!shown_ && (std::chrono::steady_clock::now() - start_ < progress_after || !console::output_is_terminal()))
        return;
    shown_ = true;
    console::progress_line(text::format_text("Fitting: %zu of %zu satellites", done, all));
}

} // namespace kelbrin
