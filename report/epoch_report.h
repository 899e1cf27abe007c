// The report of the first converted record's epoch.
#pragma once

#include "convert/almanac_finish.h"
#include "convert/record_conversion.h"
#include "report/report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// The week line names where the era came from: the clock year, the full
// week given on the command line, or (`week_from` not empty) what the source
// itself dated it by ("the newest GPS ephemeris").
Report epoch_report(const convert::Conversion& conversion, int clock_year, std::optional<std::int64_t> full_week,
                    std::string_view week_from);

// One yellow line when the offset in use (GPS-UTC.OFF's) is not the one the
// leap-second table gives for the epoch; nothing when they agree.
Report offset_disagreement(const convert::Conversion& conversion);

// One yellow line when the clock-year rule dated the almanac's week more
// than a year after the clock's full week: the rule stays, and the line
// names the full-week form that reads an older almanac in its own era
// ("kelbrin 1843 YUMA819.TXT").
Report week_after_clock(const convert::Conversion& conversion, std::int64_t clock_full_week,
                        const std::string& almanac_name);

// What the first set converted shows: its epoch report in the era given;
// the offset's disagreement when GPS-UTC.OFF gave it (`offset_from_file`);
// and when the clock year dated the week, how it lies against the clock's
// full week.
Report first_set_report(const convert::Conversion& conversion, int clock_year, const convert::AlmanacEra& era,
                        bool offset_from_file, std::int64_t clock_full_week, const std::string& almanac_name);

} // namespace report
