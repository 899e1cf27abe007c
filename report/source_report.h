// What a run shows about a source: what was read (a RINEX file, a u-blox
// log, an SP3 file, each source of several) and, after its sets, its
// summary. Each is a Report over the values of convert/source_sets.h.
#pragma once

#include "convert/source_sets.h"
#include "report/report.h"
#include "sp3/precise_orbit.h"
#include "ubx/navigation_collector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace report {

// A RINEX file alone: its version, the kinds of record read and passed
// over, and what the reader set aside.
Report navigation_read(const convert::NavigationRead& read, const std::string& path);
// A RINEX file among several sources (--with): its version and ephemerides read.
Report navigation_brief(const convert::NavigationRead& read, const std::string& path);

// The ephemerides the checks left out, one line each: in red (with the
// bell) for their own values, in yellow when they disagree with the
// satellite's others. A RINEX file names each by its line, a u-blox log
// by its kind.
enum class LeftOutLines { rinex, ubx };
Report left_out(const std::vector<convert::LeftOutEphemeris>& left_out, LeftOutLines lines);

// "A RINEX file dates its own records: the week given beside it is ignored."
Report week_ignored(const char* source);

// An SP3 file: its version, satellites, epochs and span, and what it held
// without a value or its header miscounts.
Report precise_orbit_read(const sp3::PreciseOrbitFile& file, const std::string& path);

// A u-blox log: its UBX messages and the problems met (the first 20 of them).
Report log_read(const ubx::NavigationCollector& collector, const std::string& path);
// The log's GPS week and what gave it; the disagreement of its solutions'
// weeks, when the command line gave none.
Report log_week(std::int64_t week, const char* week_from, const std::optional<std::string>& disagreement);
// The weeks of its GPS ephemerides when more than one, the GLONASS
// ephemerides set aside and those the checks left out.
Report log_sets_read(const convert::LogSets& log);

// Among several sources, an almanac: "YUMA almanac x: 31 record(s) read"
// (`title` names its form).
Report records_read(const std::string& title, const std::string& path, std::size_t records);
// The sources lying apart, and the week the almanacs' weeks are taken near.
Report combined_read(const convert::SourceSets& sets);

Report rinex_summary(const convert::RinexSummary& summary);
// `written`: by item, whether the run loop wrote it; `fit`: --fit was given.
Report log_summary(const convert::LogSummary& summary, const std::vector<convert::SourceItem>& items,
                   const std::vector<bool>& written, bool fit);
Report combined_summary(const convert::CombinedSummary& summary, const std::vector<convert::SourceItem>& items,
                        const std::vector<bool>& written);
// The summary of whichever form `sets` came from; nothing for an almanac.
Report source_summary(const convert::SourceSets& sets, const std::vector<bool>& written, bool fit);

} // namespace report
