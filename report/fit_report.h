// The fit summary of a run (`kelbrin --fit`): what the fit gave each
// almanac record, and the lines that sum it up.
#pragma once

#include "convert/fit_tally.h"
#include "report/report.h"

#include <vector>

namespace report {

class FitRun {
public:
    // What the fit gave one record; a refused one refuses the record as a
    // whole (the caller says so).
    void add(int prn, const convert::Outcome& outcome) { fits_.push_back({prn, outcome}); }
    // "Fitted n of m sets: ..." and one line for each record that kept its
    // plain set or was refused. The sets follow the orbit from 3 days
    // before the epoch to fit_days after it, or 3 when fewer.
    Report summary(int fit_days = 1) const;

private:
    std::vector<convert::RecordFit> fits_;
};

} // namespace report
