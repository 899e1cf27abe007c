#include "console/console.h"

#include "console/log_line.h"
#include "console/screen_track.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace console {
namespace {

int tty = -1;
bool started = false;
bool have_saved_mode = false;
termios saved_mode{};
termios key_mode{};
volatile sig_atomic_t colour_changed = 0;
volatile sig_atomic_t restored = 0;
// Set while read_line has the terminal in its line mode (echo, editing).
volatile sig_atomic_t typing_line = 0;
// Set while the terminal is in key mode by this process's doing.
volatile sig_atomic_t key_mode_set = 0;

// Console texts as plain lines on standard error: without a terminal, and
// with TERM=dumb (keys are still read from the terminal then).
bool plain = true;
// Standard output is not a terminal: every text goes into the log, whole
// lines on standard output, failure lines on standard error.
bool log_mode = false;
// A progress line stands on the terminal's row, to be ended before other text.
bool progress_shown = false;
LogLine log_line;
// The current colour is the failure colour (red): its texts are failures.
bool failure_colour = false;
// Keys come from the terminal only when standard input is that terminal.
bool keys_from_terminal = false;
bool no_colour = false;
bool stdout_on_terminal = false;
// Standard output and standard error write to the same file.
bool stdout_shares_log = false;
bool log_at_line_start = true;
ScreenTrack screen;

constexpr int max_hooks = 4;
void (*exit_hooks[max_hooks])() = {};
volatile sig_atomic_t hook_count = 0;

// errno of the first failed write to standard output, 0 while none failed.
int output_error = 0;

// 0, or errno of the write that failed.
int write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int write_all(int fd, std::string_view text) { return write_all(fd, text.data(), text.size()); }

// At the end of a run whose standard output failed: one line on standard error.
void report_output_failure() {
    if (output_error == 0) return;
    std::string line = std::string(program_invocation_short_name) + ": could not write to standard output: " +
                       std::strerror(output_error) + "\n";
    write_all(STDERR_FILENO, line);
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return {};
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(size));
    return text;
}

// A finished log line on its channel. Async-signal-safe.
void write_log_line(std::string_view text, LogChannel channel) {
    int fd = channel == LogChannel::failure ? STDERR_FILENO : STDOUT_FILENO;
    int error = write_all(fd, text);
    if (error == 0) error = write_all(fd, "\n", 1);
    if (error != 0 && fd == STDOUT_FILENO && output_error == 0) output_error = error;
}

void add_to_log(std::string_view text, bool failure) { log_line.add(text, failure, write_log_line); }

void end_log_line() {
    if (log_mode) log_line.end(write_log_line);
}

// Only a process in the terminal's foreground group changes its modes: one
// in the background (started with "&") would be stopped by SIGTTOU, and it
// leaves the modes to the foreground job. Async-signal-safe.
bool in_foreground() { return tty >= 0 && tcgetpgrp(tty) == getpgrp(); }

void set_terminal_mode(const termios& mode) {
    if (!have_saved_mode || !in_foreground()) return;
    if (tcsetattr(tty, TCSANOW, &mode) == 0) key_mode_set = &mode == &key_mode;
}

// Async-signal-safe: only write(), tcgetpgrp() and tcsetattr().
void restore_now() {
    if (restored) return;
    restored = 1;
    for (int i = 0; i < hook_count; ++i) exit_hooks[i]();
    end_log_line();
    if (plain && !log_mode && !log_at_line_start) write_all(STDERR_FILENO, "\n", 1);
    if (tty >= 0 && !plain) {
        char fresh_line[32];
        write_all(tty, fresh_line, fresh_line_sequence(screen, fresh_line));
    }
    if (tty >= 0) {
        if (colour_changed) write_all(tty, "\033[0m", 4);
        if (key_mode_set) set_terminal_mode(saved_mode);
    }
}

// The line a run's end by SIGINT, SIGTERM or SIGHUP writes on standard
// error: "Ended by SIGTERM: " and the note set by set_signal_note. Kept in a
// fixed buffer, written with write() alone.
char signal_note[512];
volatile sig_atomic_t signal_note_size = 0;
bool signal_note_red = false;

void write_signal_note(int signal_number) {
    const char* name = signal_number == SIGINT ? "SIGINT" : signal_number == SIGTERM ? "SIGTERM"
                     : signal_number == SIGHUP ? "SIGHUP" : nullptr;
    if (name == nullptr || signal_note_size == 0) return;
    if (signal_note_red) write_all(STDERR_FILENO, "\033[31m", 5);
    write_all(STDERR_FILENO, "Ended by ", 9);
    write_all(STDERR_FILENO, name, std::strlen(name));
    write_all(STDERR_FILENO, ": ", 2);
    write_all(STDERR_FILENO, signal_note, static_cast<size_t>(signal_note_size));
    if (signal_note_red) write_all(STDERR_FILENO, "\033[0m", 4);
    write_all(STDERR_FILENO, signal_note_red ? "\r\n" : "\n", signal_note_red ? 2 : 1);
}

void on_fatal_signal(int signal_number) {
    restore_now();
    write_signal_note(signal_number);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_stop_signal(int) {
    if (key_mode_set) set_terminal_mode(saved_mode);
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
}

void on_continue(int) {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigaction(SIGTSTP, &action, nullptr);
    if (!restored) set_terminal_mode(typing_line ? saved_mode : key_mode);
}

// Every signal whose default action ends the process, apart from the faults
// of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP), which
// the sanitizers report: each runs the clean-up, then ends the process by
// itself. The real-time signals end it too.
constexpr int ending_signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                                  SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS,  SIGABRT, SIGPWR,  SIGSTKFLT};

// Only a signal left at its default action is taken over: one ignored from
// the start (nohup, a background job of a script) ends nothing, and one that
// the host already handles (a test harness's timer) keeps its handler.
void take_over_default(int signal_number, const struct sigaction& action) {
    struct sigaction found {};
    if (sigaction(signal_number, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
        found.sa_handler == SIG_DFL)
        sigaction(signal_number, &action, nullptr);
}

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    // While one of them cleans up the others wait, so a second signal cannot
    // end the process half-way.
    sigfillset(&action.sa_mask);
    for (int signal_number : ending_signals) take_over_default(signal_number, action);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        take_over_default(signal_number, action);
    // A closed pipe on standard output costs no data: the write fails, the
    // run finishes its files and the failure is reported at the end.
    std::signal(SIGPIPE, SIG_IGN);
    // Beyond the file size limit a write fails with EFBIG and is reported as
    // a write error, the old file kept, rather than ending the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    take_over_default(SIGXFSZ, ignore);
    if (tty >= 0) {
        struct sigaction stop {};
        stop.sa_handler = on_stop_signal;
        sigaction(SIGTSTP, &stop, nullptr);
        struct sigaction resume {};
        resume.sa_handler = on_continue;
        sigaction(SIGCONT, &resume, nullptr);
    }
}

int utf8_continuation_bytes(unsigned char lead) {
    if (lead >= 0xF0) return 3;
    if (lead >= 0xE0) return 2;
    if (lead >= 0xC0) return 1;
    return 0;
}

// The next byte of a key that is still arriving, or -1 when none follows
// at once.
int next_key_byte() {
    pollfd more{tty, POLLIN, 0};
    unsigned char c = 0;
    if (::poll(&more, 1, 25) <= 0 || ::read(tty, &c, 1) != 1) return -1;
    return c;
}

// Console text on the terminal: a line feed is the VT "index" (down one row,
// same column, scrolling at the bottom).
std::string to_terminal(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += "\033D";
        else out += c;
    }
    return out;
}

// Console text without a terminal: plain lines on standard error.
std::string to_plain(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\a' || c == '\r') continue;
        out += c;
    }
    return out;
}

void log_line_end() {
    if (log_at_line_start) return;
    write_all(STDERR_FILENO, "\n", 1);
    log_at_line_start = true;
}

bool same_file(int a, int b) {
    struct stat first {}, second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void settle_channels() {
    const char* term = std::getenv("TERM");
    const char* no_colour_variable = std::getenv("NO_COLOR");
    log_mode = !isatty(STDOUT_FILENO);
    plain = log_mode || tty < 0 || (term != nullptr && std::strcmp(term, "dumb") == 0);
    keys_from_terminal = tty >= 0 && isatty(STDIN_FILENO);
    no_colour = no_colour_variable != nullptr && *no_colour_variable != '\0';
    stdout_on_terminal = !plain && isatty(STDOUT_FILENO);
    stdout_shares_log = same_file(STDOUT_FILENO, STDERR_FILENO);
    winsize size {};
    if (tty >= 0 && ::ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        screen.width = size.ws_col;
        screen.height = size.ws_row;
    }
}

} // namespace

int ansi_colour_code(int colour) {
    // Text-mode colour numbers run blue-green-red in bits 0..2; ANSI runs
    // red-green-blue. Bit 3 selects the bright half.
    static constexpr int low[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int base = (colour & 8) ? 90 : 30;
    return base + low[colour & 7];
}

void start() {
    if (started) return;
    started = true;
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && isatty(fd)) {
        tty = fd;
        if (tcgetattr(tty, &saved_mode) == 0) {
            have_saved_mode = true;
            key_mode = saved_mode;
            key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            key_mode.c_cc[VMIN] = 1;
            key_mode.c_cc[VTIME] = 0;
            set_terminal_mode(key_mode);
        }
    } else if (fd >= 0) {
        ::close(fd);
    }
    settle_channels();
    install_signal_handlers();
    std::atexit(restore);
    std::atexit(report_output_failure);
}

bool has_terminal() {
    start();
    return tty >= 0;
}

bool output_is_terminal() {
    start();
    return !log_mode;
}

int terminal_fd() {
    start();
    return keys_from_terminal ? tty : -1;
}

void clear_screen() {
    start();
    if (log_mode) end_log_line();
    else if (plain) log_line_end();
    else write_all(tty, "\033[2J\033[H");
    track_clear_screen(screen);
}

void set_text_colour(int colour) {
    start();
    failure_colour = (colour & 15) == red || (colour & 15) == light_red;
    if (plain || no_colour) return;
    char sequence[16];
    int n = std::snprintf(sequence, sizeof sequence, "\033[0;%dm", ansi_colour_code(colour & 15));
    colour_changed = 1;
    write_all(tty, sequence, static_cast<size_t>(n));
}

void move_cursor(int column, int row) {
    start();
    if (plain) {
        // In a log, a move to another row ends the line.
        if (!screen.rows_known || row != screen.row) {
            if (log_mode) end_log_line();
            else log_line_end();
        }
    } else {
        char sequence[24];
        int n = std::snprintf(sequence, sizeof sequence, "\033[%d;%dH", row, column);
        write_all(tty, sequence, static_cast<size_t>(n));
    }
    track_move(screen, column, row);
}

void clear_to_end_of_line() {
    start();
    if (!plain) write_all(tty, "\033[K");
}

void console_write(std::string_view text) {
    start();
    track_text(screen, text);
    if (log_mode) {
        add_to_log(text, failure_colour);
        return;
    }
    if (!plain) {
        write_all(tty, to_terminal(text));
        return;
    }
    std::string out = to_plain(text);
    write_all(STDERR_FILENO, out);
    if (!out.empty()) log_at_line_start = out.back() == '\n';
}

void console_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    console_write(text);
}

void output_write(std::string_view text) {
    start();
    if (log_mode) {
        track_text(screen, text);
        add_to_log(text, failure_colour);
        return;
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    int error = write_all(STDOUT_FILENO, out);
    if (error != 0 && output_error == 0) output_error = error;
    if (stdout_on_terminal || plain) track_text(screen, out);
    if (plain && !out.empty()) {
        if (stdout_shares_log) log_at_line_start = out.back() == '\n';
        else if (out.find('\n') != std::string::npos) log_line_end();
    }
}

void output_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    output_write(text);
}

void failure_write(std::string_view text) {
    start();
    if (!log_mode) {
        output_write(text);
        return;
    }
    track_text(screen, text);
    add_to_log(text, true);
}

void failure_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    failure_write(text);
}

void progress_line(std::string_view text) {
    start();
    if (log_mode) {
        end_log_line();
        track_text(screen, text);
        add_to_log(text, false);
        end_log_line();
        track_text(screen, "\n");
        return;
    }
    output_write("\r");
    output_write(text);
    clear_to_end_of_line();
    progress_shown = true;
}

void end_progress_line() {
    start();
    if (progress_shown) output_write("\n");
    progress_shown = false;
}

void bell() { console_write("\a"); }

bool key_waiting() {
    if (!has_terminal() || !keys_from_terminal) return false;
    pollfd p{tty, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int read_key() {
    if (!has_terminal() || !keys_from_terminal) return -1;
    end_log_line();  // the prompt is seen before the wait
    pollfd p{tty, POLLIN, 0};
    for (;;) {
        int ready = ::poll(&p, 1, -1);
        if (ready > 0) break;
        if (ready < 0 && errno != EINTR) return -1;
    }
    unsigned char first = 0;
    if (::read(tty, &first, 1) != 1) return -1;
    if (first == 0x1B) {
        // The rest of an escape sequence (arrow and function keys) arrives
        // together with its first byte: take it as the same key, and no
        // more than it.
        int next = next_key_byte();
        if (next == '[') {
            for (int n = 0; n < 16; ++n) {
                int c = next_key_byte();
                if (c < 0 || (c >= 0x40 && c <= 0x7E)) break;
            }
        } else if (next == 'O') {
            next_key_byte();
        }
    } else {
        // A character of several UTF-8 bytes is one key too.
        for (int n = utf8_continuation_bytes(first); n > 0; --n)
            if (next_key_byte() < 0) break;
    }
    return first;
}

void drain_keys() {
    while (key_waiting()) {
        unsigned char discard[64];
        if (::read(tty, discard, sizeof discard) <= 0) break;
    }
}

bool read_line(std::string& line) {
    start();
    end_log_line();  // the question is seen before the answer is read
    line.clear();
    bool typed_on_terminal = tty >= 0 && have_saved_mode && isatty(STDIN_FILENO);
    if (typed_on_terminal) {
        typing_line = 1;
        set_terminal_mode(saved_mode);
    }
    bool got_any = false;
    for (;;) {
        char c = 0;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got_any = true;
        if (c == '\n') break;
        if (line.size() < 4096) line += c;
    }
    if (typed_on_terminal) {
        set_terminal_mode(key_mode);
        typing_line = 0;
        if (!plain) track_text(screen, line + "\r\n");  // the terminal's echo of the answer
    }
    return got_any;
}

void add_exit_hook(void (*hook)()) {
    start();
    for (int i = 0; i < hook_count; ++i)
        if (exit_hooks[i] == hook) return;
    if (hook_count < max_hooks) {
        exit_hooks[hook_count] = hook;
        hook_count = hook_count + 1;
    }
}

void restore() { restore_now(); }

void set_signal_note(std::string_view note) {
    start();
    // Red only where standard error is this terminal and colours are wanted.
    signal_note_red = !plain && !no_colour && isatty(STDERR_FILENO);
    signal_note_size = 0;
    std::size_t size = std::min(note.size(), sizeof signal_note);
    std::memcpy(signal_note, note.data(), size);
    signal_note_size = static_cast<sig_atomic_t>(size);
}

int output_failure() { return output_error; }

} // namespace console
