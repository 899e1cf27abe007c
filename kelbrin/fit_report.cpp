#include "kelbrin/fit_report.h"

#include "console/console.h"

#include <cmath>

namespace kelbrin {

void FitRun::report() const {
    int fitted = 0;
    double sum_of_squares = 0;
    std::size_t points = 0;
    const Entry* worst = nullptr;
    for (const Entry& e : entries_) {
        if (e.outcome.kind != convert::Outcome::Kind::fitted) continue;
        ++fitted;
        sum_of_squares += e.outcome.accuracy.sum_of_squares_km2;
        points += e.outcome.accuracy.points;
        if (!worst || e.outcome.accuracy.rms_km > worst->outcome.accuracy.rms_km) worst = &e;
    }
    if (worst)
        console::console_printf("\r\nFitted %d of %zu sets: rms %.2f km over +-3 days, worst PRN %02d %.2f km",
                                fitted, entries_.size(), std::sqrt(sum_of_squares / points), worst->prn,
                                worst->outcome.accuracy.rms_km);
    else
        console::console_printf("\r\nFitted 0 of %zu sets", entries_.size());
    for (const Entry& e : entries_)
        if (e.outcome.kind != convert::Outcome::Kind::fitted)
            console::console_printf(e.outcome.has_set() ? "\r\nPRN %02d keeps its plain set: %s" : "\r\nPRN %02d is refused: %s",
                                    e.prn, e.outcome.why.c_str());
    console::console_write("\r\n");
}

} // namespace kelbrin
