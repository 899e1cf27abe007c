// The downloader's run: command line, screen, the download and the hand-over
// to the converter.
#pragma once

namespace dostrup {

// `dostrup [options] [port [quit mode]]`. Never returns on success: the converter
// takes the process over.
int run(int argc, char** argv);

// From now on a fatal error is one line on standard error ("dostrup: ...")
// and no key is awaited: the u-blox run.
void use_one_line_errors();

// Removes the tick, restores the serial port, closes the YUMA file, leaves
// the cursor on row 14 and ends the process with the given status.
[[noreturn]] void shutdown_and_exit(int status);

} // namespace dostrup
