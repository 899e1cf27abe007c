#include "tools/pseudo_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <unistd.h>

namespace sim {

volatile std::sig_atomic_t stop_signal = 0;

namespace {

void on_stop(int signal_number) { stop_signal = signal_number; }

} // namespace

std::int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * second + t.tv_nsec;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, i ? " %02x" : "%02x", bytes[i]);
        out += two;
    }
    return out;
}

int rate_of(speed_t speed) {
    switch (speed) {
    case B0: return 0;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    default: return -1;
    }
}

bool SimLog::open(const std::string& path) {
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void SimLog::write(const std::string& line) {
    if (!file_) return;
    double t = static_cast<double>(now_ns() - start_) / 1e9;
    std::fprintf(file_, "%.3f %s\n", t, line.c_str());
    std::fflush(file_);
}

void SimLog::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool open_pseudo_terminal(speed_t initial_rate, PseudoTerminal& terminal) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    const char* name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
        ::close(master);
        return false;
    }
    terminal.master = master;
    terminal.slave_path = name;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) return false;
    termios line{};
    tcgetattr(slave, &line);
    cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&line, initial_rate);
    cfsetospeed(&line, initial_rate);
    tcsetattr(slave, TCSANOW, &line);
    ::close(slave);
    return true;
}

void write_path_file(const std::string& path_file, const std::string& slave_path) {
    if (path_file.empty()) return;
    std::string temporary = path_file + ".tmp";
    std::ofstream out(temporary);
    out << slave_path << "\n";
    out.close();
    std::rename(temporary.c_str(), path_file.c_str());
}

bool start_terminal(const char* program, const std::string& log_file, const std::string& path_file,
                    speed_t initial_rate, SimLog& log, PseudoTerminal& terminal) {
    log.start_clock();
    if (!log.open(log_file)) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", program, log_file.c_str(), std::strerror(errno));
        return false;
    }
    if (!open_pseudo_terminal(initial_rate, terminal)) {
        std::fprintf(stderr, "%s: cannot make a pseudo-terminal: %s\n", program, std::strerror(errno));
        return false;
    }
    std::printf("%s\n", terminal.slave_path.c_str());
    std::fflush(stdout);
    write_path_file(path_file, terminal.slave_path);
    return true;
}

void SendQueue::schedule(std::vector<std::uint8_t> bytes, std::string note, int rate, std::int64_t extra_delay,
                         std::int64_t not_before) {
    std::int64_t due = std::max({now_ns(), line_free_at_, not_before}) + extra_delay;
    std::int64_t duration = rate > 0 ? static_cast<std::int64_t>(bytes.size()) * 10 * second / rate : 0;
    line_free_at_ = due + duration;
    queue_.push_back(Outgoing{due, std::move(bytes), std::move(note), false});
}

void SendQueue::schedule_hangup() {
    // Closing a pty's master drops what the other side has not read yet.
    Outgoing o;
    o.due = std::max(now_ns(), line_free_at_) + second;
    o.hangup = true;
    queue_.push_back(o);
}

bool SendQueue::write_due(int master, SimLog& log) {
    waiting_to_write_ = false;
    while (!queue_.empty() && queue_.front().due <= now_ns()) {
        Outgoing& head = queue_.front();
        if (head.hangup) return true;
        if (head_written_ == 0 && !head.note.empty()) log.write("send " + head.note);
        ssize_t n = ::write(master, head.bytes.data() + head_written_, head.bytes.size() - head_written_);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                waiting_to_write_ = true;
                return false;
            }
            log.write(std::string("write failed: ") + std::strerror(errno));
            n = static_cast<ssize_t>(head.bytes.size() - head_written_);  // dropped
        }
        head_written_ += static_cast<std::size_t>(n);
        if (head_written_ == head.bytes.size()) {
            queue_.pop_front();
            head_written_ = 0;
        }
    }
    return false;
}

void SendQueue::drop_pending() {
    while (queue_.size() > (head_written_ ? 1u : 0u)) queue_.pop_back();
    line_free_at_ = 0;
}

short SendQueue::poll_events() const { return static_cast<short>(POLLIN | (waiting_to_write_ ? POLLOUT : 0)); }

int SendQueue::poll_timeout_ms(std::int64_t longest_ms) const {
    std::int64_t timeout = longest_ms * ms;
    if (!queue_.empty() && !waiting_to_write_) timeout = std::min(timeout, queue_.front().due - now_ns());
    timeout = std::max<std::int64_t>(timeout, 0);
    return static_cast<int>((timeout + ms - 1) / ms);
}

void LineWatch::observe(int master, SimLog& log) {
    termios line{};
    if (tcgetattr(master, &line) != 0) return;
    int rate = rate_of(cfgetospeed(&line));
    bool changed = !have_ || rate != rate_ || line.c_cflag != last_.c_cflag || line.c_iflag != last_.c_iflag ||
                   line.c_oflag != last_.c_oflag || line.c_lflag != last_.c_lflag;
    if (!changed) return;
    if (have_ && rate != rate_) log.write("baud " + std::to_string(rate_) + " -> " + std::to_string(rate));
    char text[160];
    std::snprintf(text, sizeof text, "line %d cflag 0x%x iflag 0x%x oflag 0x%x lflag 0x%x", rate,
                  static_cast<unsigned>(line.c_cflag), static_cast<unsigned>(line.c_iflag),
                  static_cast<unsigned>(line.c_oflag), static_cast<unsigned>(line.c_lflag));
    log.write(text);
    rate_ = rate;
    last_ = line;
    have_ = true;
}

void ConnectionWatch::update(short revents, SimLog& log) {
    if (revents & POLLHUP) {
        // Nobody holds the slave side open. The master shows that until
        // someone opens it again, so look again a little later.
        if (connected_) {
            connected_ = false;
            closed_since_ = now_ns();
            log.write("terminal closed by the other side");
        }
        ::poll(nullptr, 0, 20);
    } else if (!connected_) {
        connected_ = true;
        ever_connected_ = true;
        log.write("terminal opened by the other side");
    }
}

bool ConnectionWatch::closed_for(double linger) const {
    return !connected_ && ever_connected_ && linger > 0 &&
           now_ns() - closed_since_ >= static_cast<std::int64_t>(linger * 1e9);
}

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace sim
