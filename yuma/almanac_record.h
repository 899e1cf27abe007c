// The lines in which the two producers write one satellite's almanac
// record as YUMA.
#pragma once

#include "gnss/almanac_record.h"

#include <string>

namespace yuma {

// The record is gnss/'s; the name stays for the readers that use it.
using AlmanacRecord = gnss::AlmanacRecord;

enum class RecordWriter { dostrup, wimbrell };

// The fourteen lines of one record, preceded by its empty line, each ending
// in "\n" (a DOS text writer stores them as CR LF).
std::string record_lines(const AlmanacRecord& record, RecordWriter writer);

// The downloader's summary lines at the head of its file.
std::string week_line(int week_8bit, int clock_year, int week_10bit);
std::string toa_line(double toa_seconds, int toa_units);
std::string active_count_line(int active_count);
std::string health_heading_line();
std::string health_line(int prn, int health);

} // namespace yuma
