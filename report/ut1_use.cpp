#include "report/ut1_use.h"

#include "text/number_text.h"

namespace report {

Report ut1_use_report(const Ut1Use& use, int fit_days) {
    Report r;
    if (!use.newest()) return r;
    const time_scale::Ut1Utc& u = *use.newest();
    if (fit_days > 1)
        r.colour(light_cyan).text(text::format_text("\r\nFitted sets made for %d days: each follows the orbit over "
                                                    "the %d days from its epoch\r\n", fit_days, fit_days));
    if (u.origin == time_scale::Ut1Origin::none)
        return r.colour(yellow)
            .text("\r\nUT1-UTC is not known at the sets' epoch (none in the source, no --ut1-utc, none "
                  "in the IERS series): the fitted sets take UT1 = UTC, and may lie up to 1.7 km off "
                  "along the Earth's rotation in trackers that turn by UT1\r\n")
            .colour(magenta);
    return r.colour(light_cyan)
        .text(text::format_text("\r\nFitted sets turned Earth-fixed by UT1: UT1-UTC %+.4f s, from %s\r\n", u.seconds,
                                u.from.c_str()))
        .colour(magenta);
}

} // namespace report
