// The text console shared by the three programs: colours, cursor, the two
// output channels and the keyboard.
//
// The console is the controlling terminal (/dev/tty). On it a line feed moves
// down one row without returning to column 1, a carriage return goes to
// column 1 and character 7 rings the bell. Standard output writes each line
// feed as carriage return and line feed and is never buffered, so the texts of
// both channels appear in the order in which they were written.
//
// When standard output is not a terminal (a file, a pipe, cron, CI) both
// channels become one log of whole lines, in the order written, with plain
// line feeds: a line feed, a move to another row and a clear screen end a
// line; carriage returns, the bell, colours and cursor codes are left out,
// and lines of blanks are dropped. A line that holds a failure text (one
// written in red, or through failure_write) goes to standard error, every
// other line to standard output.
//
// With standard output on a terminal but no console (no /dev/tty) or with
// TERM=dumb, console texts go to standard error as plain text. The log then
// reads as lines: a line feed, a move to another row, a clear screen and
// (when standard output is another file) a line end on standard output end
// the log's line; no control sequence, no bell.
//
// Keys are read from the console only when standard input is that
// terminal; otherwise no key is ever waiting and a key wait returns at once.
// NO_COLOR set and not empty: no colours.
//
// Every way out leaves the cursor at the start of a fresh line below the last
// text, and a log's last line ended.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The 16 text-mode colours by their numbers.
enum Colour : int {
    black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
    light_grey = 7, dark_grey = 8, light_blue = 9, light_green = 10,
    light_cyan = 11, light_red = 12, light_magenta = 13, yellow = 14, white = 15
};

// ANSI select-graphic-rendition code of a text-mode colour (30..37, 90..97).
int ansi_colour_code(int colour);

// Puts the terminal into key mode (non-canonical, no echo) and installs the
// handlers that restore it on every way out. Called by the first console
// operation; safe to call more than once.
void start();

// True when a terminal is attached.
bool has_terminal();

// True when standard output is a terminal, where a progress line is
// rewritten in place (not a pipe, a file or a log).
bool output_is_terminal();

// File descriptor of the terminal for poll() on keys, or -1 when keys do
// not come from a terminal.
int terminal_fd();

void clear_screen();
void set_text_colour(int colour);
void move_cursor(int column, int row);
void clear_to_end_of_line();

// Writes text at the cursor in the current colour.
void console_write(std::string_view text);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes text to standard output, each "\n" as "\r\n". A failed write (a
// closed pipe, a full device) does not stop the run: it is remembered, and
// at exit one line on standard error names it.
void output_write(std::string_view text);
void output_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a failure text as output_write does; in the log its lines go to
// standard error.
void failure_write(std::string_view text);
void failure_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// errno of the first failed write to standard output, 0 while none failed.
// A run that ends with one ends with status 1.
int output_failure();

// A line of progress that the next one replaces: on a terminal it is
// rewritten in place (carriage return, the text, clear to the end of the
// row); in a log each one is a whole line on standard output.
void progress_line(std::string_view text);
// Ends the progress line shown, so that the next text starts a fresh row.
void end_progress_line();

// Sounds the bell on the console.
void bell();

bool key_waiting();
// Takes one key press (a multi-byte key sequence counts as one), waiting for
// one when none is waiting; without a terminal returns -1 at once.
int read_key();
void drain_keys();

// Reads one line from standard input without its line feed. False at the end
// of input with nothing read. The terminal echoes while the line is typed.
bool read_line(std::string& line);

// A routine run on every way out (normal exit, signals), before the terminal
// is restored. It must be async-signal-safe. At most a few are kept.
void add_exit_hook(void (*hook)());

// When SIGINT, SIGTERM or SIGHUP ends the program, one line on standard
// error after the clean-up: "Ended by SIGTERM: " and the note ("GPS.TLE left
// as it was"), red on a terminal. An empty note writes none.
void set_signal_note(std::string_view note);

// Restores the terminal settings found at start and resets the colour. Runs
// the exit hooks first. Called on every way out; harmless when repeated.
void restore();

} // namespace console
