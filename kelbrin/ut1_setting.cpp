// UT1-UTC for the fits: the source's own value, --ut1-utc, or the IERS
// series found first among the user's, /etc's and the installed copy; and
// the summary line that says which turned the fitted sets.
#include "kelbrin/converter.h"
#include "kelbrin/ut1_use.h"

#include "console/console.h"

#include <filesystem>
#include <system_error>

namespace kelbrin {

const time_scale::Ut1Setting& Converter::ut1_setting() {
    if (ut1_setting_) return *ut1_setting_;
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<std::string> unreadable;
    ut1_setting_ = time_scale::ut1_setting(options_.ut1_utc_s, self, unreadable);
    for (const std::string& why : unreadable) {
        console::set_text_colour(console::yellow);
        console::console_printf("\r\nThe IERS series is not read: %s\r\n", why.c_str());
        console::set_text_colour(console::magenta);
    }
    return *ut1_setting_;
}

time_scale::Ut1Utc Converter::almanac_ut1_utc(double epoch_utc_seconds) {
    return time_scale::choose_ut1_utc(ut1_setting(), source_ut1_, time_scale::mjd_of_utc_seconds(epoch_utc_seconds));
}

void report_ut1_use(const Ut1Use& use, int fit_days) {
    if (!use.newest()) return;
    const time_scale::Ut1Utc& u = *use.newest();
    if (fit_days > 1) {
        console::set_text_colour(console::light_cyan);
        console::console_printf("\r\nFitted sets made for %d days: each follows the orbit over the %d days from its "
                                "epoch\r\n", fit_days, fit_days);
    }
    if (u.origin == time_scale::Ut1Origin::none) {
        console::set_text_colour(console::yellow);
        console::console_write("\r\nUT1-UTC is not known at the sets' epoch (none in the source, no --ut1-utc, none "
                               "in the IERS series): the fitted sets take UT1 = UTC, and may lie up to 1.7 km off "
                               "along the Earth's rotation in trackers that turn by UT1\r\n");
        console::set_text_colour(console::magenta);
        return;
    }
    console::set_text_colour(console::light_cyan);
    console::console_printf("\r\nFitted sets turned Earth-fixed by UT1: UT1-UTC %+.4f s, from %s\r\n", u.seconds,
                            u.from.c_str());
    console::set_text_colour(console::magenta);
}

} // namespace kelbrin
