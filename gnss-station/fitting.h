// A file's element sets, made by the same road as kelbrin's for the same
// file: a u-blox log, a RINEX navigation file (plain or gzip), a SEM or a
// YUMA almanac, told by its head. Sets from broadcast ephemerides are the
// fitted ones, almanac records give their plain set, each identified by the
// installed satellite table. Nothing here prints.
#pragma once

#include "satellites/identities.h"
#include "station/board.h"
#include "time/leap_seconds.h"
#include "time/offset_file.h"
#include "time/ut1_utc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gnss_station {

// What every fit needs, read once at start.
struct FitContext {
    time_scale::LeapSecondTable leap_seconds;
    satellites::Identities identities;
    time_scale::Ut1Setting ut1;
    time_scale::OffsetSetting offset;
    // Problems met while reading these, one line each.
    std::vector<std::string> notes;
};
FitContext load_fit_context();

struct FileSets {
    std::string form;                      // "u-blox log", "RINEX file", "SEM almanac", "YUMA almanac"
    std::vector<station::PublishedSet> sets;
    std::string problem;                   // why the file gave nothing, when it did not
};

// `source` names the file in each set; `now_unix` is the wall clock.
FileSets sets_of_file(const std::string& path, const std::string& source, const FitContext& context,
                      std::int64_t now_unix);

} // namespace gnss_station
