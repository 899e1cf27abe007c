// Shared pieces of the fuzz harnesses: a scratch directory per process,
// files written from the input, and the checks of element lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Makes a fresh directory for this process (in /dev/shm when there is one)
// and makes it the current directory. Called once per process.
void enter_scratch_directory();

void write_file(const std::string& name, std::string_view bytes);
// The file's bytes, or none when it cannot be read.
bool read_file(const std::string& name, std::string& bytes);
// Names in the current directory that start with a dot (new files left over).
std::string dot_files();

// True when `line` is a NORAD element line numbered `number` ('1' or '2'):
// 69 columns, digits, blanks, points and signs where the format has them,
// and the checksum in column 69.
bool element_line_valid(std::string_view line, char number);

// True when the text is a sequence of sets, each a "GPS PRN=nn" line and two
// valid element lines of the same catalogue number, every line ending in
// CR LF. An empty text is valid.
bool element_sets_valid(std::string_view text, std::string& why);

// Stops the process with a message on standard error; libFuzzer saves the
// input that led here.
[[noreturn]] void property_failed(const std::string& what);

} // namespace fuzz
