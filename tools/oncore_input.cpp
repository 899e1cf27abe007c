#include "tools/oncore_input.h"

namespace oncore {

int parameter_count(const std::string& command) {
    if (command == "Cj") return 0;
    if (command == "Be" || command == "Ci") return 1;
    return -1;
}

void InputReader::reset() { pending_.clear(); }

void InputReader::feed(std::uint8_t byte, int rate, Mode mode, std::vector<InputEvent>& events) {
    int wanted = mode == Mode::nmea ? 4800 : 9600;
    if (rate != wanted) {
        // Framed at another rate, the byte means nothing to the receiver.
        if (!events.empty() && events.back().kind == InputEvent::ignored && events.back().rate == rate) {
            events.back().bytes.push_back(byte);
        } else {
            InputEvent e;
            e.kind = InputEvent::ignored;
            e.rate = rate;
            e.bytes.push_back(byte);
            events.push_back(e);
        }
        pending_.clear();
        return;
    }
    if (mode == Mode::nmea) feed_nmea(byte, rate, events);
    else feed_binary(byte, rate, events);
}

void InputReader::feed_nmea(std::uint8_t byte, int rate, std::vector<InputEvent>& events) {
    if (pending_.empty() && byte != '$') return;  // between sentences
    pending_.push_back(byte);
    std::size_t n = pending_.size();
    if (n >= 2 && pending_[n - 2] == '\r' && pending_[n - 1] == '\n') {
        InputEvent e;
        e.kind = InputEvent::nmea_line;
        e.rate = rate;
        e.text.assign(pending_.begin(), pending_.end() - 2);
        events.push_back(e);
        pending_.clear();
    } else if (n > 100) {
        pending_.clear();
    }
}

void InputReader::feed_binary(std::uint8_t byte, int rate, std::vector<InputEvent>& events) {
    std::size_t n = pending_.size();
    if (n < 2 && byte != '@') {
        pending_.clear();
        return;
    }
    pending_.push_back(byte);
    n = pending_.size();
    if (n < 4) return;
    std::string command{static_cast<char>(pending_[2]), static_cast<char>(pending_[3])};
    int parameters = parameter_count(command);
    bool complete = parameters >= 0 ? n == static_cast<std::size_t>(4 + parameters + 3)
                                    : n >= 7 && pending_[n - 2] == '\r' && pending_[n - 1] == '\n';
    if (!complete) {
        if (n > 300) pending_.clear();
        return;
    }
    InputEvent e;
    e.kind = InputEvent::frame;
    e.rate = rate;
    e.bytes = pending_;
    e.command = command;
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i + 3 < n; ++i) sum ^= pending_[i];
    if (parameters == 1) e.parameter = pending_[4];
    e.checksum_ok = sum == pending_[n - 3] && pending_[n - 2] == '\r' && pending_[n - 1] == '\n';
    events.push_back(e);
    pending_.clear();
}

} // namespace oncore
