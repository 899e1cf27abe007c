// The UT1-UTC that turned the fitted sets written: the newest set's is the
// one the run reports after its summary.
#pragma once

#include "report/report.h"
#include "time/ut1_utc.h"

#include <optional>

namespace report {

class Ut1Use {
public:
    // A fitted set written, turned by `ut1` at its epoch (GPS seconds). A
    // set of the same epoch as the newest so far takes its place.
    void note(const time_scale::Ut1Utc& ut1, double epoch_gps_seconds) {
        if (newest_ && epoch_gps_seconds < newest_epoch_gps_seconds_) return;
        newest_ = ut1;
        newest_epoch_gps_seconds_ = epoch_gps_seconds;
    }
    // Nothing when no fitted set was written.
    const std::optional<time_scale::Ut1Utc>& newest() const { return newest_; }

private:
    std::optional<time_scale::Ut1Utc> newest_;
    double newest_epoch_gps_seconds_ = 0;
};

// After the summary, when a fitted set was written: the sets' fit span when
// longer than a day, then the UT1-UTC the newest was turned by and where it
// came from; yellow when none was known.
Report ut1_use_report(const Ut1Use& use, int fit_days);

} // namespace report
