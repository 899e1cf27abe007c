#include "time/time_scales.h"

#include "text/number_text.h"

namespace time_scale {
namespace {

constexpr std::int64_t seconds_per_day = 86400;

std::int64_t floor_divide(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a Gregorian date.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    year -= month <= 2;
    std::int64_t era = floor_divide(year, 400);
    std::int64_t year_of_era = year - era * 400;
    std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

std::int64_t two_digit_year(std::int64_t year) { return year > 1999 ? year - 2000 : year - 1900; }

} // namespace

Instant gps_instant(std::int64_t full_week, std::int64_t toa_seconds) {
    return gps_epoch_instant + full_week * seconds_per_week + toa_seconds;
}

std::int64_t full_week_of_clock(std::int64_t clock_seconds) {
    return (clock_seconds - gps_epoch_instant) / seconds_per_week;
}

Calendar calendar_of(Instant instant) {
    std::int64_t days = floor_divide(instant, seconds_per_day);
    std::int64_t seconds = instant - days * seconds_per_day;
    Calendar c{};
    c.hour = static_cast<int>(seconds / 3600);
    c.minute = static_cast<int>(seconds / 60 % 60);
    c.second = static_cast<int>(seconds % 60);
    std::int64_t weekday = (days + 4) % 7;  // 1970-01-01 was a Thursday
    c.weekday = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);

    std::int64_t shifted = days + 719468;
    std::int64_t era = floor_divide(shifted, 146097);
    std::int64_t day_of_era = shifted - era * 146097;
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t month_index = (5 * day_of_year + 2) / 153;
    c.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    c.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    c.year = year_of_era + era * 400 + (c.month <= 2);
    return c;
}

Instant january_zero(std::int64_t year) {
    return days_from_civil(year, 1, 1) * seconds_per_day - seconds_per_day;
}

TleEpoch tle_epoch_of(Instant instant) {
    std::int64_t year = calendar_of(instant).year;
    TleEpoch epoch{};
    epoch.epoch_year = two_digit_year(year);
    epoch.epoch_day = static_cast<double>(instant - january_zero(year)) / 86400.0;
    epoch.year = year;
    return epoch;
}

double utc_epoch_day(double epoch_day, double gps_utc_offset) {
    return epoch_day - 1.1574e-05 * gps_utc_offset;
}

TleEpoch utc_tle_epoch_of(Instant gps_instant, double gps_utc_offset) {
    TleEpoch epoch = tle_epoch_of(gps_instant);
    epoch.epoch_day = utc_epoch_day(epoch.epoch_day, gps_utc_offset);
    auto days_in = [](std::int64_t year) {
        return static_cast<double>((january_zero(year + 1) - january_zero(year)) / seconds_per_day);
    };
    if (epoch.epoch_day < 1.0) {
        --epoch.year;
        epoch.epoch_day += days_in(epoch.year);
    } else if (epoch.epoch_day >= days_in(epoch.year) + 1.0) {
        epoch.epoch_day -= days_in(epoch.year);
        ++epoch.year;
    }
    epoch.epoch_year = two_digit_year(epoch.year);
    return epoch;
}

std::string epoch_text(Instant instant) {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Calendar c = calendar_of(instant);
    return text::format_text("%s %s %02d %02d:%02d:%02d %4lld\n", weekdays[c.weekday], months[c.month - 1],
                             c.day, c.hour, c.minute, c.second, static_cast<long long>(c.year));
}

std::string date_time_text(Instant instant, char between) {
    Calendar c = calendar_of(instant);
    return text::format_text("%04lld-%02d-%02d%c%02d:%02d:%02d", static_cast<long long>(c.year), c.month, c.day,
                             between, c.hour, c.minute, c.second);
}

std::int64_t resolve_week(std::int64_t week, int clock_year) {
    if (week < 500) {
        if (clock_year < 1990) return week;
        if (clock_year < 2010) return week + 1024;
        if (clock_year < 2029) return week + 2048;
        return week;
    }
    if (clock_year < 2000) return week;
    if (clock_year < 2020) return week + 1024;
    if (clock_year < 2037) return week + 2048;
    return week;
}

std::int64_t resolve_week_near(std::int64_t week, std::int64_t reference_full_week) {
    std::int64_t ahead = ((week - reference_full_week) % 1024 + 1024 + 512) % 1024 - 512;
    return reference_full_week + ahead;
}

} // namespace time_scale
