// oncore_sim: a Motorola Oncore receiver played on a pseudo-terminal, for
// testing the downloader without hardware. Single-threaded: one poll() loop
// over the master side of the terminal.
#include "console/command_line.h"
#include "files/standard_descriptors.h"
#include "tools/almanac_shift.h"
#include "tools/almanac_source.h"
#include "tools/nmea_output.h"
#include "tools/oncore_input.h"
#include "tools/oncore_pages.h"
#include "tools/pseudo_terminal.h"
#include "tools/sim_options.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace oncore {
namespace {

// GPS time minus UTC since 2017-01-01 (IERS Bulletin C: no leap second
// announced since).
constexpr int current_gps_minus_utc = 18;
using sim::ms;
using sim::now_ns;
using sim::second;

using sim::hex;

class Simulator {
public:
    explicit Simulator(const SimOptions& options, std::vector<Message> pages)
        : options_(options), pages_(std::move(pages)) {}

    int run();

private:
    void log(const std::string& line) { log_.write(line); }
    void observe_line() { line_.observe(master_, log_); }
    void schedule(std::vector<std::uint8_t> bytes, std::string note, std::int64_t extra_delay = 0);
    void write_due();
    void read_input();
    void handle(const InputEvent& event);
    void answer(const InputEvent& frame);
    void send_pages();
    void set_mode(Mode mode);
    [[noreturn]] void end(const std::string& reason);

    SimOptions options_;
    std::vector<Message> pages_;
    sim::SimLog log_;
    int master_ = -1;
    std::string slave_path_;
    Mode mode_ = Mode::nmea;
    InputReader reader_;
    sim::SendQueue queue_;
    std::int64_t next_nmea_ = 0;
    sim::ConnectionWatch connection_;
    sim::LineWatch line_;
};

[[noreturn]] void Simulator::end(const std::string& reason) {
    log("end " + reason);
    if (master_ >= 0) ::close(master_);
    log_.close();
    std::exit(0);
}

void Simulator::schedule(std::vector<std::uint8_t> bytes, std::string note, std::int64_t extra_delay) {
    int rate = mode_ == Mode::nmea ? 4800 : 9600;
    queue_.schedule(std::move(bytes), std::move(note), options_.paced ? rate : 0, extra_delay);
}

void Simulator::write_due() {
    if (queue_.write_due(master_, log_)) end("hang-up: terminal closed");
}

void Simulator::set_mode(Mode mode) {
    mode_ = mode;
    reader_.reset();
    // What was still to be sent in the old mode is not sent any more.
    queue_.drop_pending();
    next_nmea_ = now_ns() + second;
    log(mode == Mode::nmea ? "mode nmea" : "mode binary");
}

void Simulator::send_pages() {
    static const std::vector<std::uint8_t> noise = {0x00, 0xFF, '@',  'x',  '@',  '@', 'C', 0x0D, 0x0A, '@',
                                                    '@',  'E',  'a',  0x01, 0x02, 0x03, 0x04, 0x0D, 0x0A};
    int count = static_cast<int>(pages_.size());
    for (int k = 1; k <= count; ++k) {
        if (options_.hangup_after == k - 1) {
            queue_.schedule_hangup();
            return;
        }
        if (options_.noise) schedule(noise, "noise");
        std::int64_t pause = 0;
        if (options_.pause_page == k) {
            pause = static_cast<std::int64_t>(options_.pause_seconds * 1e9);
            log("pause " + std::to_string(options_.pause_seconds) + " s before page " + std::to_string(k));
        }
        const Message& m = pages_[static_cast<std::size_t>(k - 1)];
        std::string note = "page " + std::to_string(k);
        if (m.size() >= 6) note += " subframe " + std::to_string(m[4]) + " page " + std::to_string(m[5]);
        schedule(m, note, pause);
    }
    if (options_.hangup_after == count) queue_.schedule_hangup();
}

void Simulator::answer(const InputEvent& frame) {
    if (frame.command == "Cj") {
        std::string text = "\r\nONCORE RECEIVER SIMULATOR\r\nSOFTWARE VER # 1\r\nPROTOCOL BINARY\r\n8 CHANNEL\r\n";
        Message m = {'@', '@', 'C', 'j'};
        m.insert(m.end(), text.begin(), text.end());
        std::uint8_t sum = 0;
        for (std::size_t i = 2; i < m.size(); ++i) sum ^= m[i];
        m.push_back(sum);
        m.push_back('\r');
        m.push_back('\n');
        schedule(m, "Cj answer");
    } else if (frame.command == "Be" && frame.parameter == 0) {
        send_pages();
    } else if (frame.command == "Ci" && frame.parameter == 1) {
        set_mode(Mode::nmea);
    } else {
        log("no answer to " + frame.command);
    }
}

void Simulator::handle(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::ignored:
        log("ignored " + std::to_string(event.rate) + " " + hex(event.bytes));
        break;
    case InputEvent::nmea_line:
        log("nmea " + std::to_string(event.rate) + " " + event.text);
        if (event.text == "$PMOTG,FOR,0") set_mode(Mode::binary);
        break;
    case InputEvent::frame:
        log("frame " + std::to_string(event.rate) + " " + hex(event.bytes) + " " + event.command +
            (event.checksum_ok ? " ok" : " bad-checksum"));
        if (event.checksum_ok && !options_.silent) answer(event);
        break;
    }
}

void Simulator::read_input() {
    std::uint8_t buffer[512];
    for (;;) {
        observe_line();
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        std::vector<std::uint8_t> bytes(buffer, buffer + n);
        log("rx " + std::to_string(line_.rate()) + " " + hex(bytes));
        std::vector<InputEvent> events;
        for (std::uint8_t b : bytes) {
            reader_.feed(b, line_.rate(), mode_, events);
            // A command changes the mode at once: the bytes after it are read
            // in the new mode.
            if (!events.empty() && events.back().kind != InputEvent::ignored) {
                for (const InputEvent& e : events) handle(e);
                events.clear();
            }
        }
        for (const InputEvent& e : events) handle(e);
    }
}

int Simulator::run() {
    sim::PseudoTerminal terminal;
    if (!sim::start_terminal("oncore_sim", options_.log_file, options_.path_file, B4800, log_, terminal)) return 1;
    master_ = terminal.master;
    slave_path_ = terminal.slave_path;
    log("start " + slave_path_ + " pages " + std::to_string(pages_.size()));
    observe_line();
    log("mode nmea");
    std::int64_t start = now_ns();
    next_nmea_ = start;

    for (;;) {
        if (sim::stop_signal) end(std::string("signal SIG") + sigabbrev_np(sim::stop_signal));
        std::int64_t now = now_ns();
        if (options_.time_limit > 0 && now - start >= static_cast<std::int64_t>(options_.time_limit * 1e9))
            end("time limit");
        if (connection_.closed_for(options_.linger)) end("terminal closed");
        observe_line();
        if (mode_ == Mode::nmea && !options_.silent && connection_.connected() && queue_.empty() && now >= next_nmea_) {
            std::string burst = nmea_burst(std::time(nullptr));
            schedule(std::vector<std::uint8_t>(burst.begin(), burst.end()), "");
            next_nmea_ = now + second;
        }
        write_due();

        int timeout_ms = queue_.poll_timeout_ms(100);
        if (mode_ == Mode::nmea && connection_.connected())
            timeout_ms = std::min<int>(timeout_ms, static_cast<int>(std::max<std::int64_t>(next_nmea_ - now_ns(), 0) / ms + 1));
        pollfd p{master_, queue_.poll_events(), 0};
        int ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0) continue;
        if (ready > 0 && (p.revents & POLLIN)) read_input();
        connection_.update(ready > 0 ? p.revents : 0, log_);
    }
}

std::vector<Message> apply_page_faults(std::vector<Message> pages, const SimOptions& o) {
    if (o.extra_page && pages.size() >= 2) pages.insert(pages.end() - 1, pages[pages.size() - 2]);
    if (o.end_after > 0 && static_cast<std::size_t>(o.end_after) < pages.size() - 1) {
        Message last = pages.back();
        pages.resize(static_cast<std::size_t>(o.end_after));
        pages.push_back(last);
    }
    if (o.bad_checksum_page > 0 && static_cast<std::size_t>(o.bad_checksum_page) <= pages.size()) {
        Message& m = pages[static_cast<std::size_t>(o.bad_checksum_page - 1)];
        if (m.size() > 30) m[30] ^= 0x5A;
    }
    return pages;
}

} // namespace
} // namespace oncore

int main(int argc, char** argv) {
    files::open_closed_standard_descriptors();
    using namespace oncore;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    SimOptions options = parse_options(arguments, error, help);
    if (help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (!error.empty()) console::refuse_command_line("oncore_sim", error);
    if (options.version) {
        std::printf("%s\n", console::version_line("oncore_sim").c_str());
        return 0;
    }

    std::vector<Message> pages;
    if (options.no_almanac) {
        pages.assign(34, no_almanac_message());
    } else if (!options.replay_file.empty()) {
        std::ifstream file(options.replay_file, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "oncore_sim: cannot read %s: %s\n", options.replay_file.c_str(), std::strerror(errno));
            return 1;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        pages = split_recording(bytes);
    } else if (!options.yuma_file.empty()) {
        auto records = read_yuma_file(options.yuma_file);
        if (!records) {
            std::fprintf(stderr, "oncore_sim: cannot read %s: %s\n", options.yuma_file.c_str(), std::strerror(errno));
            return 1;
        }
        if (records->empty()) {
            std::fprintf(stderr, "oncore_sim: no almanac records in %s\n", options.yuma_file.c_str());
            return 1;
        }
        int week = options.week >= 0 ? options.week : records->front().week;
        if (options.this_week) {
            GpsWeekTime now = gps_week_time(std::time(nullptr), current_gps_minus_utc);
            *records = moved_almanac(*records, now.week, toa_for(now.seconds_of_week));
            week = static_cast<int>(now.week);
        }
        pages = almanac_messages(*records, week);
    }
    pages = apply_page_faults(std::move(pages), options);

    sim::catch_stop_signals();

    Simulator simulator(options, std::move(pages));
    return simulator.run();
}
