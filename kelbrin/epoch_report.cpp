#include "kelbrin/epoch_report.h"

#include "console/console.h"

#include <cmath>
#include <string>

namespace kelbrin {

void print_epoch_report(const convert::Conversion& c, int clock_year, std::optional<std::int64_t> full_week,
                        std::string_view week_from) {
    console::output_write("\n");
    std::string origin = week_from.empty() ? "given" : "from " + std::string(week_from);
    if (full_week)
        console::console_printf("    Week in file = %ld, for full week < %ld > %s", static_cast<long>(c.week_as_read),
                                static_cast<long>(*full_week), origin.c_str());
    else
        console::console_printf("    Week in file = %ld, for PC yr < %d >", static_cast<long>(c.week_as_read), clock_year);
    console::console_printf(" translates to week %ld\n", static_cast<long>(c.full_week));

    std::string epoch = time_scale::epoch_text(c.instant);
    epoch.resize(epoch.find('\n'));
    console::output_write("\n");
    console::console_printf("   GPS Ref EPOCH = %s   (%+.2f secs to UTC)\r\n", epoch.c_str(), c.gps_utc_offset);

    console::output_write("\n");
    console::console_printf("         TLE REF = %02d%012.8f\r\n", c.set.epoch_year % 100, c.set.epoch_day);
}

void print_offset_disagreement(const convert::Conversion& c) {
    if (c.gps_utc_offset == c.listed_gps_utc_offset) return;
    console::set_text_colour(console::yellow);
    console::console_printf("   GPS-UTC.OFF gives %+.0f secs, the leap-second list %+d secs: the file's value is used\r\n",
                            c.gps_utc_offset, c.listed_gps_utc_offset);
    console::set_text_colour(console::magenta);
}

void print_week_after_clock(const convert::Conversion& c, std::int64_t clock_full_week, const std::string& almanac_name) {
    constexpr std::int64_t weeks_in_a_year = 52;
    if (c.full_week - clock_full_week <= weeks_in_a_year) return;
    console::set_text_colour(console::yellow);
    // Whole years of 365.25 days, 52.18 weeks.
    long years = static_cast<long>(std::floor(static_cast<double>(c.full_week - clock_full_week) / 52.18));
    console::console_printf("   Week %ld lies %ld year%s after the clock; an almanac of the era before is read as "
                            "kelbrin %ld %s\r\n",
                            static_cast<long>(c.full_week), years, years == 1 ? "" : "s",
                            static_cast<long>(c.full_week - 1024), almanac_name.c_str());
    console::set_text_colour(console::magenta);
}

} // namespace kelbrin
