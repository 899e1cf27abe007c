// What the converter shows when an almanac has been read to its end, and
// when a YUMA record's keyword stands without its colon.
#pragma once

#include <string_view>

namespace kelbrin {

// With any record, the output file and the number of element sets written;
// without, that the file holds no "ID:". `source` names what was read:
// "ALMANAC file" for a YUMA or SEM almanac.
void show_end_of_file_summary(bool any_record, int sets_written, std::string_view output_name = "GPS.TLE",
                              std::string_view source = "ALMANAC file");

// Shown when a keyword stands without a colon behind it; the run then ends
// with status 1.
void show_corrupted_file_report(std::string_view keyword);

} // namespace kelbrin
