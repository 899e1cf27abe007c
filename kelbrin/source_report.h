// What a source's run shows on the screen about what it read and, after
// its sets, its summary: one small printer per form, over the values of
// convert/source_sets.h.
#pragma once

#include "convert/source_sets.h"
#include "ubx/navigation_collector.h"

#include <map>
#include <string>
#include <vector>

namespace kelbrin {

// A RINEX file alone: its version, the kinds of record read and passed
// over, and what the reader set aside.
void show_navigation_read(const convert::NavigationRead& read, const std::string& path);
// A RINEX file among several sources (--with): its version and ephemerides read.
void show_navigation_brief(const convert::NavigationRead& read, const std::string& path);

// The ephemerides the checks left out, one line each: in red (with the
// bell) for their own values, in yellow when they disagree with the
// satellite's others. A RINEX file names each by its line, a u-blox log
// by its kind. True when one was left out for its own values.
enum class LeftOutLines { rinex, ubx };
bool show_left_out(const std::vector<convert::LeftOutEphemeris>& left_out, LeftOutLines lines);

// A u-blox log: its UBX messages and the problems met (the first 20 of them).
void show_log(const ubx::NavigationCollector& collector, const std::string& path);

void show_rinex_summary(const convert::RinexSummary& summary);
// `written`: by item, whether the run loop wrote it; `fit`: --fit was given.
void show_log_summary(const convert::LogSummary& summary, const std::vector<convert::SourceItem>& items,
                      const std::vector<bool>& written, bool fit);
void show_combined_summary(const convert::CombinedSummary& summary, const std::vector<convert::SourceItem>& items,
                           const std::vector<bool>& written);

} // namespace kelbrin
