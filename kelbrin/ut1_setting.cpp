// UT1-UTC for the fits: the source's own value, --ut1-utc, or the IERS
// series found first among the user's, /etc's and the installed copy.
#include "kelbrin/converter.h"

#include "kelbrin/show.h"
#include "report/run_report.h"

#include <filesystem>
#include <system_error>

namespace kelbrin {

const time_scale::Ut1Setting& Converter::ut1_setting() {
    if (ut1_setting_) return *ut1_setting_;
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<std::string> unreadable;
    ut1_setting_ = time_scale::ut1_setting(options_.ut1_utc_s, self, unreadable);
    for (const std::string& why : unreadable) show(report::ut1_series_unread(why));
    return *ut1_setting_;
}

time_scale::Ut1Utc Converter::almanac_ut1_utc(double epoch_utc_seconds) {
    return time_scale::choose_ut1_utc(ut1_setting(), source_ut1_, time_scale::mjd_of_utc_seconds(epoch_utc_seconds));
}

} // namespace kelbrin
