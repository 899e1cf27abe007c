// What kelbrin shows as a run starts and goes on: the title, the hints of
// the week prompt, a form's banner, the side files' notes, and the lines
// about the satellite table, the IERS series and the almanac's records.
#pragma once

#include "report/report.h"

#include <string>
#include <string_view>
#include <vector>

namespace report {

// The title; the screen is cleared first unless a producer's hand-over
// left its report on it (the program clears it).
Report title();

// Where almanacs come from and how they are named, before the week prompt.
Report week_prompt_hints();

// The banner of a form other than a YUMA almanac (`form` as a sentence
// names it, or "several sources ..."), and one yellow line for the options
// that change nothing for it: `fit_said`, `identify_said`.
Report form_banner(std::string_view form, std::string_view form_in_line, bool fit_said, bool identify_said);

// A side file's notes (the empty ones said nothing) in yellow; start-up
// goes on in light cyan.
Report side_file_notes(const std::vector<std::string>& notes);

// "X is no almanac or navigation file[, a RINEX file of another type]: kelbrin reads ...".
Report not_an_almanac(const std::string& name, bool rinex_of_another_type, const std::string& forms_read);

// The satellite table could not be read (`line` 0: not at all) or was
// refused at a line; `consequence` says what the run does without it.
Report satellite_table_unread(const std::string& path, long line, const std::string& message,
                              const std::string& consequence);

// The IERS series could not be read, and why.
Report ut1_series_unread(const std::string& why);

// The first QZSS record of an almanac: its sets are written as GPS ones.
Report qzss_note();

// Why the satellite table does not name an almanac record's satellite.
Report not_in_table(const std::string& why);

// The ways a run ends on a file: one that cannot be read, an output that
// cannot be opened or written (`reason` the system's words), and the old
// output kept.
Report read_failure(const std::string& name, const std::string& reason);
Report open_failure(const std::string& name, const std::string& reason);
Report write_failure(const std::string& name, const std::string& reason);
Report left_as_it_was(const std::string& name);

// The lines that refuse a source, for `refusal`: one that cannot be read
// (the reader's words), of no form kelbrin reads, a u-blox log without a
// UBX message or without a GPS week.
std::string unreadable_source(const std::string& why);
std::string no_form(const std::string& path, const std::string& forms_read);
std::string no_ubx_message(const std::string& path);
std::string no_log_week(const std::string& path);

// The week prompt, and the lines that refuse its answer.
inline constexpr const char* week_prompt = "Please enter week number (only) of Yuma file to convert > ";
inline constexpr const char* no_week_typed = "\r\n\r\n  No week number: the input has ended.";
inline constexpr const char* week_out_of_range = "\r\n\r\n  Week Number must >= 0 and < 1024, please try again...";
// The almanac named (or YUMA<week>.TXT) cannot be opened.
std::string almanac_not_opened(const std::string& name, const std::string& reason);

// A record or set refused in red with the bell; the run goes on in magenta.
Report refused(const std::string& message);

// A refusal in red with the bell, and the key prompt where a key can come
// (`keys_from_terminal`), a line end otherwise.
Report refusal(const std::string& text, bool keys_from_terminal);

} // namespace report
