// What the receiver simulators share: a pseudo-terminal that plays the
// receiver's end of a serial line, the line settings the other side sets on
// it, whether the other side holds it open, and a log of timestamped lines.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <span>
#include <string>
#include <vector>
#include <termios.h>

namespace sim {

// The monotonic clock in nanoseconds.
std::int64_t now_ns();
inline constexpr std::int64_t ms = 1'000'000;
inline constexpr std::int64_t second = 1'000'000'000;

// Bytes as hex pairs separated by blanks ("b5 62 06"), for the log.
std::string hex(std::span<const std::uint8_t> bytes);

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

// Opens the log and the terminal, and gives the slave's path as the first
// line on standard output and in the path file (when named). False after a
// line on standard error that names the program and the reason.
bool start_terminal(const char* program, const std::string& log_file, const std::string& path_file,
                    speed_t initial_rate, SimLog& log, PseudoTerminal& terminal);

// What the receiver sends, in order, each message no earlier than it is due
// and, when paced, no faster than the line carries it (ten bits a byte).
class SendQueue {
public:
    // Queues a message after what is queued, at least `extra_delay` after
    // the line is free and not before `not_before` (monotonic ns). `rate`:
    // the line rate to pace by; 0: not paced.
    void schedule(std::vector<std::uint8_t> bytes, std::string note, int rate, std::int64_t extra_delay = 0,
                  std::int64_t not_before = 0);
    // Queues the end of the line: due a second after the line is free, so
    // that the other side reads the last bytes before the master closes.
    void schedule_hangup();
    // Writes what is due to the master, logging "send NOTE" as each message
    // starts. True when a hang-up came due (nothing is written after it).
    bool write_due(int master, SimLog& log);
    // Drops what has not begun to go out.
    void drop_pending();
    bool empty() const { return queue_.empty(); }
    // The line is busy until then (monotonic ns).
    std::int64_t line_free_at() const { return line_free_at_; }
    // The poll events and the timeout (ms, at most `longest_ms`) to wait
    // for the next message to fall due or the master to take more.
    short poll_events() const;
    int poll_timeout_ms(std::int64_t longest_ms) const;

private:
    struct Outgoing {
        std::int64_t due = 0;
        std::vector<std::uint8_t> bytes;
        std::string note;
        bool hangup = false;
    };
    std::deque<Outgoing> queue_;
    std::size_t head_written_ = 0;
    std::int64_t line_free_at_ = 0;
    bool waiting_to_write_ = false;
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
