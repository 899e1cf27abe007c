/*
 * Turns the outcomes collected by FitRun::add into summary lines. tally_fits gives the fitted
 * count, the rms and the worst record, and each record that was not fitted gets a line of its own.
 */
#include "report/fit_report.h"

#include "text/number_text.h"

#include <string>

namespace report {

Report FitRun::summary(int fit_days) const {
    convert::FitTally tally = convert::tally_fits(fits_);
    // fit_days 5 gives "-3 to +5 days"; 3 or fewer gives "+-3 days".
    std::string span = fit_days > 3 ? "-3 to +" + std::to_string(fit_days) + " days" : "+-3 days";
    Report r;
    // Without a worst record the line says none were fitted and shows no rms.
    if (tally.worst)
        r.text(text::format_text("\r\nFitted %d of %zu sets: rms %.2f km over %s, worst PRN %02d %.2f km",
                                 tally.fitted, fits_.size(), tally.rms_km, span.c_str(), tally.worst->prn,
                                 tally.worst->outcome.accuracy.rms_km));
    else
        r.text(text::format_text("\r\nFitted 0 of %zu sets", fits_.size()));
    // A record that is not fitted but has a set kept its plain set; one without a set was refused.
    // Either way the line shows its reason.
    for (const convert::RecordFit& f : fits_)
        if (f.outcome.kind != convert::Outcome::Kind::fitted)
            r.text(text::format_text(f.outcome.has_set() ? "\r\nPRN %02d keeps its plain set: %s"
                                                         : "\r\nPRN %02d is refused: %s",
                                     f.prn, f.outcome.why.c_str()));
    return r.text("\r\n");
}

} // namespace report
