/*
 * Runs one u-blox receiver on a thread of its own. run() opens the serial device, lets
 * connect_and_read() carry one connection to its end, closes the device, and waits with a doubling
 * backoff before the next open. connect_and_read() asks for MON-VER, takes the plan for that
 * version, tries the plan's rate methods until one changes the output, then reads until a device
 * failure, receiver_silence_ns of silence or a stop. state_ is shared with callers of state()
 * under mutex_, and stopping_ is the flag stop() raises before joining.
 */
#include "gnss-station/ubx_source.h"

#include "gnss-station/log.h"
#include "receiver/failure.h"
#include "receiver/serial_port.h"
#include "receiver/tick.h"
#include "receiver/ubx_link.h"
#include "receiver/ubx_receiver.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace gnss_station {

UbxSource::UbxSource(std::string device, int baud, std::function<void(const ubx::Frame&)> on_message)
    : device_(std::move(device)), baud_(baud), on_message_(std::move(on_message)) {
    state_.name = "u-blox " + device_;
    state_.state = "opening";
}

UbxSource::~UbxSource() { stop(); }

// Call at most once: assigning to a std::thread that is still joinable calls std::terminate.
void UbxSource::start() { thread_ = std::thread([this] { run(); }); }

void UbxSource::stop() {
    // Raised before the join so the sleep and read loops see it and return; after the join
    // joinable() is false, so a second stop(), as from the destructor, does nothing.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

station::SourceState UbxSource::state() const {
    // Returns a copy taken under the lock, so the reading thread can keep updating meanwhile.
    std::lock_guard lock(mutex_);
    return state_;
}

void UbxSource::set_state(const std::string& state) {
    std::lock_guard lock(mutex_);
    state_.state = state;
}

void UbxSource::sleep_unless_stopped(int seconds) {
    // A monotonic deadline in ns: 4 s gives now + 4'000'000'000.
    std::int64_t end = receiver::monotonic_now() + static_cast<std::int64_t>(seconds) * 1'000'000'000;
    // Sleeps in 100 ms steps so a stop is noticed within about a tenth of a second, not after the
    // whole backoff.
    while (!stopping_ && receiver::monotonic_now() < end) {
        timespec step{0, 100'000'000};
        nanosleep(&step, nullptr);
    }
}

void UbxSource::run() {
    receiver::tick_hook();
    int backoff_s = 1;
    // Non-empty while an outage is in progress; it keeps the log to one line per outage.
    std::string outage;  // the reason of the outage said, until connected again
    while (!stopping_) {
        std::string reason;
        bool connected = false;
        set_state("opening");
        try {
            receiver::set_serial_device(device_);
            receiver::serial_settings.port = 0;
            receiver::serial_settings.baud = baud_;
            receiver::serial_open();
            receiver::keep_running_on_device_failure();
            reason = connect_and_read();
            // Only a connection that reached the read loop left the state at "connected"; every
            // earlier way out returns before set_state("connected").
            connected = state().state == "connected";
        } catch (const receiver::Failure& failure) {
            reason = failure.what();
        }
        receiver::serial_close();
        if (stopping_) break;
        // Only a real connection resets the backoff and ends the outage, so opens that keep
        // failing go on doubling and are logged once.
        if (connected) {
            backoff_s = 1;
            outage.clear();
        }
        if (outage.empty()) {
            log_line("receiver " + device_ + ": " + reason + "; reopening with a backoff of up to " +
                     std::to_string(longest_backoff_s) + " s");
            outage = reason;
        }
        set_state("reopening in " + std::to_string(backoff_s) + " s: " + reason);
        sleep_unless_stopped(backoff_s);
        // 1, 2, 4, 8, 16, 32, then 60 s for every later try.
        backoff_s = std::min(backoff_s * 2, longest_backoff_s);
    }
    receiver::tick_unhook();
}

std::string UbxSource::connect_and_read() {
    receiver::UbxLink link;
    // Count and time are updated under the lock, but on_message_ is called after it is released,
    // so the callback may call state() without deadlocking on the non-recursive mutex.
    link.on_message = [this](const ubx::Frame& frame) {
        {
            std::lock_guard lock(mutex_);
            state_.last_message_unix = std::time(nullptr);
            ++state_.messages;
        }
        on_message_(frame);
    };
    auto version_frame = link.ask(ubx::poll(ubx::mon_ver), [](const ubx::Frame& f) {
        return ubx::id_of(f) == ubx::mon_ver;
    });
    // A device failure is reported ahead of a missing answer.
    if (!receiver::device_failure().empty()) return receiver::device_failure();
    if (!version_frame) return "no answer to MON-VER (3 tries, 2 s each)";
    auto version = ubx::read_receiver_version(*version_frame);
    receiver::ReceiverPlan plan = receiver::plan_for(version);
    std::optional<receiver::OutputChange> change;
    std::string refused;
    // Methods are tried in the plan's order and the first that yields a change wins; one that got
    // no answer ends the connection, while refusals are gathered as "a; b" for the message below.
    for (receiver::RateMethod method : plan.methods) {
        receiver::EnableResult result = receiver::enable_subframes(link, plan, method, device_);
        if (!receiver::device_failure().empty()) return receiver::device_failure();
        if (result.change) {
            change = std::move(result.change);
            log_line("receiver " + device_ + ": connected, " + result.what);
            break;
        }
        if (result.no_answer) return result.what;
        refused += (refused.empty() ? "" : "; ") + result.what;
    }
    if (!change) return "the receiver refused to send " + ubx::message_name(plan.subframes) + ": " + refused;
    set_state("connected");
    std::string ended;
    while (!stopping_) {
        link.wait_and_take();
        if (!receiver::device_failure().empty()) {
            ended = receiver::device_failure();
            break;
        }
        // Silence is measured from the link's last byte, not its last whole message.
        if (receiver::monotonic_now() - link.last_byte_ns() >= receiver_silence_ns) {
            ended = "nothing came for " + std::to_string(receiver_silence_ns / 1'000'000'000) + " s";
            break;
        }
    }
    // The rate is put back only on a stop while the device still works. back is true when
    // acknowledged, false on ACK-NAK, and empty when there was no answer.
    if (stopping_ && receiver::device_failure().empty()) {
        link.finishing();
        auto back = receiver::put_back(link, *change);
        log_line(back.value_or(false) ? "receiver " + device_ + ": its output rate is back as it was"
                                      : "receiver " + device_ + ": the command that puts its output rate back " +
                                            (back ? "was refused (ACK-NAK)" : "got no answer"));
    }
    // Empty when the loop ended by a stop.
    return ended;
}

} // namespace gnss_station
