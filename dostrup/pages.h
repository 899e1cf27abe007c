// Decoding of the received almanac pages and the YUMA file they become.
#pragma once

#include "dostrup/protocol.h"
#include "text/dos_text.h"
#include "yuma/almanac_record.h"

#include <string>

namespace dostrup {

// The YUMA file while it is being written; the fatal path discards it.
extern text::DosTextWriter output_file;

// The 10-bit GPS week for an 8-bit almanac week, by the PC clock year
// (1999 to 2036): the 256-week block current in that year.
int widen_receiver_week(int week_8bit, int clock_year);

// Satellite ID a page carries (its low six bits of byte 0).
int satellite_id(const AlmanacPage& page);

// The record of one satellite page, values in engineering units.
yuma::AlmanacRecord decode_page(const AlmanacPage& page, int almanac_week);

// Writes the record of position i (0..31) when its entry holds satellite
// i + 1; nothing otherwise. A page whose toa differs from toa_units ends the
// run through fatal_error after the first four lines of its record.
void write_yuma_record(int i, int almanac_week, int toa_units);

struct YumaFileResult {
    int almanac_week = 0;
    std::string file_name;
    bool written = false;  // created and written completely
    int error_number = 0;  // why not
};

// Writes YUMA<week>.TXT from page_table: the summary lines (also to standard
// output) and one record per satellite. When the file cannot be created or
// written completely, the result says why.
YumaFileResult write_yuma_file(int clock_year);

} // namespace dostrup
