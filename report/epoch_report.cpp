/*
 * Composes the lines shown for the first converted set: the week as read and as translated, the
 * GPS epoch with its UTC offset, and the TLE reference. Warnings follow when the offset in use
 * differs from the listed one, or when the week lies far past the clock. first_set_report chains
 * these by appending the warning reports to the epoch report, and each warning is empty when there
 * is nothing to say.
 */
#include "report/epoch_report.h"

#include "text/number_text.h"

#include <cmath>
#include <string>

namespace report {

using text::format_text;

Report epoch_report(const convert::Conversion& c, int clock_year, std::optional<std::int64_t> full_week,
                    std::string_view week_from) {
    Report r;
    r.output("\n");
    // origin is only shown when a full week was given; with an empty week_from it reads "given".
    std::string origin = week_from.empty() ? "given" : "from " + std::string(week_from);
    if (full_week)
        r.text(format_text("    Week in file = %ld, for full week < %ld > %s", static_cast<long>(c.week_as_read),
                           static_cast<long>(*full_week), origin.c_str()));
    else
        r.text(format_text("    Week in file = %ld, for PC yr < %d >", static_cast<long>(c.week_as_read), clock_year));
    r.text(format_text(" translates to week %ld\n", static_cast<long>(c.full_week)));

    std::string epoch = time_scale::epoch_text(c.instant);
    // Only the epoch text before its first newline is shown.
    epoch.resize(epoch.find('\n'));
    r.output("\n");
    r.text(format_text("   GPS Ref EPOCH = %s   (%+.2f secs to UTC)\r\n", epoch.c_str(), c.gps_utc_offset));

    r.output("\n");
    // The year's last two digits, then the day in a zero-padded field of 12 with 8 decimals: year
    // 2024 and day 123.5 give "24123.50000000".
    r.text(format_text("         TLE REF = %02d%012.8f\r\n", c.set.epoch_year % 100, c.set.epoch_day));
    return r;
}

Report offset_disagreement(const convert::Conversion& c) {
    Report r;
    // The comparison is exact, and equal offsets return an empty report, so appending it adds
    // nothing.
    if (c.gps_utc_offset == c.listed_gps_utc_offset) return r;
    r.colour(yellow).text(format_text("   GPS-UTC.OFF gives %+.0f secs, the leap-second list %+d secs: the file's "
                                      "value is used\r\n", c.gps_utc_offset, c.listed_gps_utc_offset));
    return r.colour(magenta);
}

Report week_after_clock(const convert::Conversion& c, std::int64_t clock_full_week, const std::string& almanac_name) {
    constexpr std::int64_t weeks_in_a_year = 52;
    Report r;
    // A difference of 52 weeks or less, including any week before the clock's, shows nothing.
    if (c.full_week - clock_full_week <= weeks_in_a_year) return r;
    // Whole years of 365.25 days, 52.18 weeks.
    long years = static_cast<long>(std::floor(static_cast<double>(c.full_week - clock_full_week) / 52.18));
    // Full week 2400 against clock week 2300 is 100 weeks, floor(100 / 52.18) = 1, giving "1
    // year", and the suggested full week is 2400 - 1024 = 1376.
    r.colour(yellow).text(format_text("   Week %ld lies %ld year%s after the clock; an almanac of the era before is "
                                      "read as kelbrin %ld %s\r\n",
                                      static_cast<long>(c.full_week), years, years == 1 ? "" : "s",
                                      static_cast<long>(c.full_week - 1024), almanac_name.c_str()));
    return r.colour(magenta);
}

Report first_set_report(const convert::Conversion& conversion, int clock_year, const convert::AlmanacEra& era,
                        bool offset_from_file, std::int64_t clock_full_week, const std::string& almanac_name) {
    Report r = epoch_report(conversion, clock_year, era.full_week, era.from);
    if (offset_from_file) r.append(offset_disagreement(conversion));
    // The week check runs only when neither a full week nor a source dated the era, that is, when
    // the clock year chose it.
    if (!era.full_week && era.from.empty()) r.append(week_after_clock(conversion, clock_full_week, almanac_name));
    return r;
}

} // namespace report
