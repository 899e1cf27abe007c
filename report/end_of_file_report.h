// What a run shows when its source has been read to its end, or ends
// inside it: the summary, the identified count, a record cut or a keyword
// without its colon.
#pragma once

#include "report/report.h"

#include <string>
#include <string_view>

namespace report {

// With any record, the output file and the number of element sets written;
// without, that the file holds no "ID:". `source` names what was read:
// "ALMANAC file" for a YUMA or SEM almanac.
Report end_of_file_summary(bool any_record, int sets_written, std::string_view output_name = "GPS.TLE",
                           std::string_view source = "ALMANAC file");

// "Identified n of m sets by the satellite table (its release)".
Report identified_count(int identified, int written, const std::string& table_release);

// A keyword stands without a colon behind it; the run then ends with
// status 1.
Report corrupted_file_report(std::string_view keyword);

// An almanac cut inside its last record: the summary, the reason in red
// and "Output data INVALID !!!".
Report cut_file_report(int sets_written, std::string_view output_name, const std::string& message);

} // namespace report
