// What the receiver simulators share: a pseudo-terminal that plays the
// receiver's end of a serial line, the line settings the other side sets on
// it, whether the other side holds it open, and a log of timestamped lines.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <termios.h>

namespace sim {

// The monotonic clock in nanoseconds.
std::int64_t now_ns();
inline constexpr std::int64_t ms = 1'000'000;
inline constexpr std::int64_t second = 1'000'000'000;

// The baud rate of a termios speed; -1 for one not listed.
int rate_of(speed_t speed);

// The log: "SECONDS TEXT" lines, seconds since the start, flushed at once.
class SimLog {
public:
    // False with errno when the file cannot be created; no file: no log.
    bool open(const std::string& path);
    void start_clock() { start_ = now_ns(); }
    void write(const std::string& line);
    void close();

private:
    std::FILE* file_ = nullptr;
    std::int64_t start_ = 0;
};

// The master side of a new pseudo-terminal, non-blocking, with the slave
// side made a raw line at `initial_rate` (what a receiver's port looks like
// before the other side sets its own).
struct PseudoTerminal {
    int master = -1;
    std::string slave_path;
};
// False with errno set when no terminal can be made.
bool open_pseudo_terminal(speed_t initial_rate, PseudoTerminal& terminal);

// Writes the slave's path into a file, whole (through a rename).
void write_path_file(const std::string& path_file, const std::string& slave_path);

// The settings the other side has set on the line, as the master shows
// them. observe() logs "baud OLD -> NEW" when the rate changed and a "line"
// line when anything changed.
class LineWatch {
public:
    void observe(int master, SimLog& log);
    int rate() const { return rate_; }

private:
    int rate_ = 0;
    termios last_{};
    bool have_ = false;
};

// Whether the other side holds the slave open, from the poll() events of
// the master: POLLHUP while nobody does.
class ConnectionWatch {
public:
    // Takes one poll() result on the master; logs the changes.
    void update(short revents, SimLog& log);
    bool connected() const { return connected_; }
    // True once the slave, opened before, has stayed closed `linger`
    // seconds (never when linger is 0).
    bool closed_for(double linger) const;

private:
    bool connected_ = false;
    bool ever_connected_ = false;
    std::int64_t closed_since_ = 0;
};

// Sets SIGTERM, SIGINT and SIGHUP to note their number in stop_signal;
// SIGPIPE is ignored.
extern volatile std::sig_atomic_t stop_signal;
void catch_stop_signals();

} // namespace sim
