// ubx_sim: a u-blox receiver played on a pseudo-terminal by replaying a log,
// for testing the downloader without hardware. Single-threaded: one poll()
// loop over the master side of the terminal.
//
// It sends the log's messages at the receiver's pace (or --speed times
// faster, never faster than the line rate), holds back the subframe
// messages (RXM-SFRBX, RXM-SFRB) until their output rate on its port is
// set, answers MON-VER, CFG-MSG (u-blox 5 to M8) or CFG-VALGET/CFG-VALSET
// (M9 on) with the reply and ACK-ACK, and AID-ALM polls from the almanac of
// the log's subframes. Its log records what arrived and every change of
// the rates, so that tests can see the rate put back.
#include "console/command_line.h"
#include "files/standard_descriptors.h"
#include "tools/pseudo_terminal.h"
#include "tools/ubx_replay.h"
#include "ubx/configuration.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ubxsim {
namespace {

using sim::ms;
using sim::now_ns;
using sim::second;

constexpr std::array<console::OptionSpec, 15> option_specs{{
    {"log", 0, true},
    {"path-file", 0, true},
    {"time-limit", 0, true},
    {"linger", 0, true},
    {"speed", 0, true},
    {"protocol", 0, true},
    {"port", 0, true},
    {"sfrbx-rate", 0, true},
    {"repeat", 0, false},
    {"no-ack", 0, false},
    {"silent", 0, false},
    {"no-subframes", 0, false},
    {"hang-up-after", 0, true},
    {"silent-after", 0, true},
    {"refuse-put-back", 0, false},
}};

constexpr std::string_view usage =
    "Usage: ubx_sim [options] LOG\n"
    "\n"
    "Plays a u-blox receiver on a pseudo-terminal by replaying the UBX messages\n"
    "of a log (comment lines and NMEA in it are left out). The first line on\n"
    "standard output is the path of the terminal to open. Messages go out at the\n"
    "pace of the times they carry (NAV iTOW, GPS subframe TOW), never faster\n"
    "than the line rate the other side has set; the subframe messages (RXM-SFRBX,\n"
    "RXM-SFRB) only while their output rate on the simulator's port is not 0.\n"
    "MON-VER, CFG-MSG (protocol below 27) or CFG-VALGET and CFG-VALSET (27 on)\n"
    "are answered with the reply and ACK-ACK, the other configuration with\n"
    "ACK-NAK; AID-ALM polls (protocol below 27) with 32 AID-ALM from the log's\n"
    "almanac pages.\n"
    "\n"
    "Options:\n"
    "  --log FILE         log what arrives, what is sent and every rate change\n"
    "  --path-file FILE   also write the terminal's path to FILE\n"
    "  --speed X          replay X times faster than the receiver (default 1)\n"
    "  --protocol V       the protocol version MON-VER gives (default 18.00, an M8)\n"
    "  --port NAME        the receiver's port: uart1 (the default) or usb\n"
    "  --sfrbx-rate N     the subframes' output rate on that port at the start\n"
    "                     (default 0: off)\n"
    "  --repeat           start the log again at its end\n"
    "  --time-limit S     end after S seconds (default: no limit)\n"
    "  --linger S         end once the terminal has been closed for S seconds\n"
    "                     after it was opened (default 2; 0: never)\n"
    "Faults:\n"
    "  --no-ack           answer nothing (the log's messages still go out)\n"
    "  --silent           send nothing at all\n"
    "  --no-subframes     take the rate but never send a subframe message\n"
    "  --hang-up-after N  close the line (a receiver unplugged) once N subframe\n"
    "                     messages have gone out\n"
    "  --silent-after N   send and answer nothing more once N subframe messages\n"
    "                     have gone out\n"
    "  --refuse-put-back  answer ACK-NAK to every change of the subframes' rate\n"
    "                     after the first one taken\n"
    "  -h, --help         show this text and end\n"
    "  --version          show the program's version and end\n"
    "\n"
    "Log lines are \"SECONDS EVENT\": line and baud (the other side's settings),\n"
    "rx HEX (bytes read), recv NAME HEX (a message and its payload), send NAME\n"
    "(a message sent), rates NAME R0 R1 R2 R3 R4 R5 (the six port rates of a\n"
    "message at the start and after every change), layers HEX (of a CFG-VALSET),\n"
    "terminal opened or closed, end REASON.\n"
    "\n"
    "Exit status 0; 1 when the log cannot be read or no terminal can be made;\n"
    "2 for a wrong command line.\n";

struct Options {
    std::string replay_log;
    std::string log_file;
    std::string path_file;
    double time_limit = 0;
    double linger = 2.0;
    double speed = 1.0;
    double protocol = 18.0;
    std::size_t port = ubx::port_uart1;
    int sfrbx_rate = 0;
    bool repeat = false;
    bool no_ack = false;
    bool silent = false;
    bool no_subframes = false;
    int hang_up_after = 0;
    int silent_after = 0;
    bool refuse_put_back = false;
};

bool read_number(const std::string& text, double low, double high, double& value) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= low && v <= high)) return false;
    value = v;
    return true;
}

Options read_options(int argc, char** argv) {
    console::CommandLine line = console::read_command_line("ubx_sim", argc, argv, option_specs, usage);
    Options o;
    auto number = [&](std::string_view name, double low, double high, double& value) {
        if (auto text = line.value(name); text && !read_number(*text, low, high, value))
            console::refuse_command_line("ubx_sim", "bad --" + std::string(name) + " " + *text);
    };
    number("time-limit", 0, 1e6, o.time_limit);
    number("linger", 0, 1e6, o.linger);
    number("speed", 0.001, 1e6, o.speed);
    number("protocol", 1, 99, o.protocol);
    double rate = 0;
    number("sfrbx-rate", 0, 255, rate);
    o.sfrbx_rate = static_cast<int>(rate);
    double count = 0;
    number("hang-up-after", 1, 1e6, count);
    o.hang_up_after = static_cast<int>(count);
    count = 0;
    number("silent-after", 1, 1e6, count);
    o.silent_after = static_cast<int>(count);
    o.refuse_put_back = line.has("refuse-put-back");
    if (auto port = line.value("port")) {
        if (*port == "usb") o.port = ubx::port_usb;
        else if (*port != "uart1") console::refuse_command_line("ubx_sim", "bad --port " + *port + " (uart1 or usb)");
    }
    o.log_file = line.value("log").value_or("");
    o.path_file = line.value("path-file").value_or("");
    o.repeat = line.has("repeat");
    o.no_ack = line.has("no-ack");
    o.silent = line.has("silent");
    o.no_subframes = line.has("no-subframes");
    if (line.operands.size() != 1) console::refuse_command_line("ubx_sim", "give one log to replay");
    o.replay_log = line.operands[0];
    return o;
}

using sim::hex;

// The port of each RXM-SFRBX output item.
struct ItemPort {
    std::uint32_t key;
    std::size_t port;
};
constexpr ItemPort item_ports[] = {{ubx::key_sfrbx_i2c, 0},   {ubx::key_sfrbx_uart1, 1}, {ubx::key_sfrbx_uart2, 2},
                                   {ubx::key_sfrbx_usb, 3},   {ubx::key_sfrbx_spi, 4}};

class Simulator {
public:
    Simulator(const Options& options, std::vector<TimedMessage> messages)
        : options_(options), messages_(std::move(messages)), almanac_(almanac_answers(messages_)) {
        ubx::PortRates initial{};
        initial[options_.port] = static_cast<std::uint8_t>(options_.sfrbx_rate);
        rates_[key(ubx::rxm_sfrbx)] = initial;
        rates_[key(ubx::rxm_sfrb)] = initial;
    }

    int run();

private:
    static int key(ubx::MessageId id) { return id.message_class << 8 | id.id; }
    void log(const std::string& line) { log_.write(line); }
    void log_rates(ubx::MessageId id);
    void schedule(std::vector<std::uint8_t> bytes, std::string note, std::int64_t not_before = 0);
    void replay_due();
    void read_input();
    void answer(const ubx::Frame& frame);
    void acknowledge(ubx::MessageId id, bool accepted);
    // Takes a change of a subframe message's rates; false when it is
    // refused (--refuse-put-back).
    bool change_rates(ubx::MessageId id, const ubx::PortRates& rates);
    void set_rates(ubx::MessageId id, const ubx::PortRates& rates);
    void subframe_sent();
    bool subframes_on(ubx::MessageId id) const;
    [[noreturn]] void end(const std::string& reason);

    Options options_;
    std::vector<TimedMessage> messages_;
    std::vector<std::vector<std::uint8_t>> almanac_;
    std::map<int, ubx::PortRates> rates_;
    sim::SimLog log_;
    sim::LineWatch line_;
    sim::ConnectionWatch connection_;
    int master_ = -1;
    ubx::FrameDecoder input_;
    sim::SendQueue queue_;
    // The replay: the next message and the instant the log's start stands for.
    std::size_t next_message_ = 0;
    std::int64_t replay_start_ = -1;
    std::int64_t replay_offset_ms_ = 0;  // the log's length times the passes done
    int subframes_sent_ = 0;
    int rate_changes_ = 0;
    bool hanging_up_ = false;
};

[[noreturn]] void Simulator::end(const std::string& reason) {
    log("end " + reason);
    if (master_ >= 0) ::close(master_);
    log_.close();
    std::exit(0);
}

void Simulator::log_rates(ubx::MessageId id) {
    const ubx::PortRates& r = rates_[key(id)];
    char text[80];
    std::snprintf(text, sizeof text, "rates %s %d %d %d %d %d %d", ubx::message_name(id).c_str(), r[0], r[1], r[2],
                  r[3], r[4], r[5]);
    log(text);
}

bool Simulator::subframes_on(ubx::MessageId id) const {
    auto found = rates_.find(key(id));
    return found != rates_.end() && found->second[options_.port] != 0;
}

void Simulator::schedule(std::vector<std::uint8_t> bytes, std::string note, std::int64_t not_before) {
    if (options_.silent) return;
    queue_.schedule(std::move(bytes), std::move(note), line_.rate() > 0 ? line_.rate() : 9600, 0, not_before);
}

// Queues the log's messages whose time has come; the subframes only while
// their output is on.
void Simulator::replay_due() {
    if (messages_.empty() || !connection_.connected() || hanging_up_) return;
    if (replay_start_ < 0) replay_start_ = now_ns();
    // Nothing more is queued while the line still has a second's worth.
    while (queue_.line_free_at() - now_ns() < second) {
        if (next_message_ == messages_.size()) {
            if (!options_.repeat) return;
            replay_offset_ms_ += messages_.back().at_ms + 1000;
            next_message_ = 0;
        }
        const TimedMessage& m = messages_[next_message_];
        auto at = static_cast<std::int64_t>(static_cast<double>(m.at_ms + replay_offset_ms_) * ms / options_.speed);
        if (replay_start_ + at > now_ns()) return;
        ++next_message_;
        ubx::MessageId id = ubx::id_of(m.frame);
        if (is_subframe_message(m.frame) && (options_.no_subframes || !subframes_on(id))) continue;
        schedule(m.bytes, ubx::message_name(id));
        if (is_subframe_message(m.frame)) subframe_sent();
        if (hanging_up_) return;
    }
}

void Simulator::subframe_sent() {
    ++subframes_sent_;
    if (subframes_sent_ == options_.hang_up_after) {
        log("hang-up after " + std::to_string(subframes_sent_) + " subframes");
        queue_.schedule_hangup();
        hanging_up_ = true;  // nothing more is queued
    }
    if (subframes_sent_ == options_.silent_after) {
        log("silent after " + std::to_string(subframes_sent_) + " subframes");
        options_.silent = true;
        options_.no_ack = true;
    }
}

bool Simulator::change_rates(ubx::MessageId id, const ubx::PortRates& rates) {
    if (rates_[key(id)] == rates) return true;
    if (options_.refuse_put_back && rate_changes_ > 0) return false;
    ++rate_changes_;
    set_rates(id, rates);
    return true;
}

void Simulator::acknowledge(ubx::MessageId id, bool accepted) {
    schedule(ubx::acknowledgement(id, accepted), accepted ? "ACK-ACK" : "ACK-NAK");
}

void Simulator::set_rates(ubx::MessageId id, const ubx::PortRates& rates) {
    if (rates_[key(id)] == rates) return;
    rates_[key(id)] = rates;
    log_rates(id);
}

void Simulator::answer(const ubx::Frame& frame) {
    ubx::MessageId id = ubx::id_of(frame);
    bool items = options_.protocol >= ubx::first_item_protocol;
    if (id == ubx::mon_ver && frame.payload.empty()) {
        char protocol[32];
        std::snprintf(protocol, sizeof protocol, "PROTVER=%05.2f", options_.protocol);
        ubx::ReceiverVersion version{"ROM CORE SIMULATED", items ? "00190000" : "00080000",
                                     {"FWVER=UBX_SIM", protocol}, 0};
        schedule(ubx::receiver_version_reply(version), "MON-VER");
    } else if (id == ubx::cfg_msg && !items) {
        auto request = ubx::read_rate_request(frame);
        if (!request) return acknowledge(id, false);
        ubx::PortRates rates = rates_[key(request->message)];
        if (request->poll) {
            schedule(ubx::cfg_msg_set_all_ports(request->message, rates), "CFG-MSG");
        } else if (request->all_ports) {
            return acknowledge(id, change_rates(request->message, request->rates));
        } else {
            rates[options_.port] = request->rate;
            return acknowledge(id, change_rates(request->message, rates));
        }
        acknowledge(id, true);
    } else if (id == ubx::cfg_valget && items) {
        auto keys = ubx::read_item_poll(frame);
        if (!keys) return acknowledge(id, false);
        std::vector<ubx::ItemValue> values;
        for (std::uint32_t k : *keys)
            for (const ItemPort& item : item_ports)
                if (item.key == k) values.push_back({k, rates_[key(ubx::rxm_sfrbx)][item.port]});
        std::vector<std::uint8_t> reply = ubx::cfg_valset_ram(values);
        reply[3] = ubx::cfg_valget.id;  // the same layout, version 1 for a reply
        reply[6] = 0x01;
        reply[7] = 0x00;
        auto sum = ubx::checksum(std::span(reply).subspan(2, reply.size() - 4));
        reply[reply.size() - 2] = sum.a;
        reply[reply.size() - 1] = sum.b;
        schedule(reply, "CFG-VALGET");
        acknowledge(id, true);
    } else if (id == ubx::cfg_valset && items) {
        auto list = ubx::read_items(frame);
        if (!list) return acknowledge(id, false);
        char text[32];
        std::snprintf(text, sizeof text, "layers 0x%02x", list->layers);
        log(text);
        ubx::PortRates rates = rates_[key(ubx::rxm_sfrbx)];
        for (const ubx::ItemValue& value : list->items)
            for (const ItemPort& item : item_ports)
                if (item.key == value.key) rates[item.port] = static_cast<std::uint8_t>(value.value);
        acknowledge(id, change_rates(ubx::rxm_sfrbx, rates));
    } else if (id == ubx::aid_alm && frame.payload.empty() && !items) {
        std::map<int, const std::vector<std::uint8_t>*> by_prn;
        for (const auto& a : almanac_) by_prn[a[6]] = &a;  // svid's low byte
        for (int prn = 1; prn <= 32; ++prn) {
            auto found = by_prn.find(prn);
            schedule(found != by_prn.end() ? *found->second : no_almanac_answer(prn),
                     "AID-ALM " + std::to_string(prn));
        }
    } else if (id.message_class == 0x06) {
        acknowledge(id, false);
    }
}

void Simulator::read_input() {
    std::uint8_t buffer[512];
    for (;;) {
        line_.observe(master_, log_);
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(n));
        log("rx " + hex(bytes));
        input_.feed(bytes);
        while (auto frame = input_.next()) {
            if (frame->kind != ubx::Frame::Kind::message) {
                log("bad frame");
                continue;
            }
            log("recv " + ubx::message_name(ubx::id_of(*frame)) + " " + hex(frame->payload));
            if (!options_.no_ack) answer(*frame);
        }
    }
}

int Simulator::run() {
    sim::PseudoTerminal terminal;
    if (!sim::start_terminal("ubx_sim", options_.log_file, options_.path_file, B9600, log_, terminal)) return 1;
    master_ = terminal.master;
    log("start " + terminal.slave_path + " messages " + std::to_string(messages_.size()) + " almanac " +
        std::to_string(almanac_.size()));
    log_rates(ubx::rxm_sfrbx);
    line_.observe(master_, log_);
    std::int64_t start = now_ns();

    for (;;) {
        if (sim::stop_signal) end(std::string("signal SIG") + sigabbrev_np(sim::stop_signal));
        if (options_.time_limit > 0 && now_ns() - start >= static_cast<std::int64_t>(options_.time_limit * 1e9))
            end("time limit");
        if (connection_.closed_for(options_.linger)) end("terminal closed");
        line_.observe(master_, log_);
        replay_due();
        if (queue_.write_due(master_, log_)) end("hang-up");

        pollfd p{master_, queue_.poll_events(), 0};
        int ready = ::poll(&p, 1, queue_.poll_timeout_ms(50));
        if (ready < 0) continue;
        if (ready > 0 && (p.revents & POLLIN)) read_input();
        connection_.update(ready > 0 ? p.revents : 0, log_);
    }
}

} // namespace
} // namespace ubxsim

int main(int argc, char** argv) {
    files::open_closed_standard_descriptors();
    using namespace ubxsim;
    Options options = read_options(argc, argv);
    std::ifstream file(options.replay_log, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "ubx_sim: cannot read %s: %s\n", options.replay_log.c_str(), std::strerror(errno));
        return 1;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<TimedMessage> messages = replay_schedule(bytes);
    if (messages.empty()) {
        std::fprintf(stderr, "ubx_sim: no UBX message in %s\n", options.replay_log.c_str());
        return 1;
    }
    sim::catch_stop_signals();
    Simulator simulator(options, std::move(messages));
    return simulator.run();
}
