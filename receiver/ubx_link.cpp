/*
 * Sends UBX frames on the serial port and takes in what arrives. Each batch goes to the capture,
 * to a rough NMEA sentence count and to the frame decoder, whose whole messages are counted by
 * name and passed to on_message. ask and configure put a temporary on_message in front of the
 * caller's, resend the frame on each try and loop in wait_and_take until a matching message
 * arrives, the deadline passes or stopped() turns true. stopped() ties the waits to the signal
 * handling: while caught, ending signals only set noted_signal, which ending_signal reports, and
 * release_ending_signals gives back the saved actions.
 */
#include "receiver/ubx_link.h"

#include "console/console.h"
#include "receiver/serial_port.h"
#include "receiver/tick.h"

#include <cstdio>

namespace receiver {
namespace {

// Ticks a frame's bytes may take to go out (about 2.7 s).
constexpr std::uint16_t send_ticks = 50;

// The signals whose default action ends the process without a fault, as
// the console takes them over, and the real-time signals.
constexpr int caught_signals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};
struct sigaction previous_actions[NSIG];

// Visits the fixed list, then every real-time signal from SIGRTMIN to SIGRTMAX as the system
// reports them at run time; catch and release both use it, so they cover the same set.
template <typename Each>
void for_each_caught(Each&& each) {
    for (int signal_number : caught_signals) each(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) each(signal_number);
}
bool caught = false;
volatile std::sig_atomic_t noted_signal = 0;

// Only the first signal is kept: once noted_signal is nonzero, later signals leave it unchanged.
void note_signal(int signal_number) {
    if (noted_signal == 0) noted_signal = signal_number;
}

} // namespace

std::string ReceivedSummary::text() const {
    if (bytes == 0) return "nothing";
    if (nmea_sentences == 0 && messages.empty())
        return std::to_string(bytes) + " bytes, none of them a UBX message or NMEA sentence (another baud rate?)";
    std::string text;
    if (nmea_sentences > 0) text = "NMEA sentences (" + std::to_string(nmea_sentences) + ")";
    if (!messages.empty()) {
        text += text.empty() ? "UBX " : " and UBX ";
        bool first = true;
        for (const auto& [name, count] : messages) {
            text += (first ? "" : ", ") + name + " (" + std::to_string(count) + ")";
            first = false;
        }
    }
    return text;
}

// Counts only what came after mark(): a message seen 3 times before the mark and 5 in all shows as
// 2, and names that did not grow are left out.
ReceivedSummary UbxLink::received_since_mark() const {
    ReceivedSummary since;
    since.bytes = received_.bytes - mark_.bytes;
    since.nmea_sentences = received_.nmea_sentences - mark_.nmea_sentences;
    for (const auto& [name, count] : received_.messages) {
        auto before = mark_.messages.find(name);
        int more = count - (before == mark_.messages.end() ? 0 : before->second);
        if (more > 0) since.messages[name] = more;
    }
    return since;
}

bool UbxLink::send(const std::vector<std::uint8_t>& frame) {
    set_tick_countdown(send_ticks);
    return serial_write(frame) == frame.size();
}

// The signal counts only until finishing(), so putting the receiver back can still wait; a
// non-empty device_failure() stops the waits either way.
bool UbxLink::stopped() const {
    return (ending_signal() != 0 && !finishing_) || !device_failure().empty();
}

// On the first call even an empty batch sets last_byte_ns_, giving the instant of the first look;
// later only bytes move it. "$GPGGA," counts one sentence, while "$gp," and "$1," count none.
void UbxLink::take(const std::vector<std::uint8_t>& bytes) {
    if (last_byte_ns_ < 0 || !bytes.empty()) last_byte_ns_ = monotonic_now();
    if (bytes.empty()) return;
    capture_.insert(capture_.end(), bytes.begin(), bytes.end());
    received_.bytes += bytes.size();
    for (std::uint8_t b : bytes) {
        // "$" and a capital letter and a comma later: an NMEA sentence.
        if (b == '$') nmea_state_ = 1;
        else if (nmea_state_ == 1) nmea_state_ = (b >= 'A' && b <= 'Z') ? 2 : 0;
        else if (nmea_state_ == 2 && b == ',') {
            ++received_.nmea_sentences;
            nmea_state_ = 0;
        } else if (nmea_state_ == 2 && !(b >= 'A' && b <= 'Z') && !(b >= '0' && b <= '9')) nmea_state_ = 0;
    }
    decoder_.feed(bytes);
    while (auto frame = decoder_.next()) {
        if (frame->kind != ubx::Frame::Kind::message) continue;
        // Counted before the callback, so a callback that reads received() sees this message
        // included; frames other than messages are neither counted nor passed on.
        ++received_.messages[ubx::message_name(ubx::id_of(*frame))];
        if (on_message) on_message(*frame);
    }
}

void UbxLink::take_arrived() {
    std::vector<std::uint8_t> bytes;
    serial_take_all(bytes);
    take(bytes);
}

void UbxLink::wait_and_take() {
    if (!stopped()) wait_for_event();
    // A key left waiting would wake every wait at once.
    if (console::key_waiting()) {
        key_pressed_ = true;
        console::drain_keys();
    }
    take_arrived();
}

// The chained handler still passes every message to the caller's handler, and each attempt has its
// own deadline, so with the defaults a silent receiver costs 3 × 2 s = 6 s.
std::optional<ubx::Frame> UbxLink::ask(const std::vector<std::uint8_t>& frame,
                                       const std::function<bool(const ubx::Frame&)>& answer, int tries,
                                       double seconds) {
    std::optional<ubx::Frame> found;
    auto previous = on_message;
    on_message = [&](const ubx::Frame& f) {
        if (previous) previous(f);
        if (!found && answer(f)) found = f;
    };
    for (int attempt = 0; attempt < tries && !found && !stopped(); ++attempt) {
        take_arrived();
        send(frame);
        std::int64_t deadline = monotonic_now() + static_cast<std::int64_t>(seconds * 1e9);
        while (!found && !stopped() && monotonic_now() < deadline) wait_and_take();
    }
    // Must be restored before returning, because the handler refers to this call's locals.
    on_message = previous;
    return found;
}

// Either acknowledgement that names id ends the asking; the reply passed answer only if it read as
// one, so reading it again at the return succeeds.
std::optional<bool> UbxLink::configure(const std::vector<std::uint8_t>& frame, ubx::MessageId id, int tries,
                                       double seconds) {
    auto reply = ask(
        frame,
        [id](const ubx::Frame& f) {
            auto ack = ubx::read_acknowledgement(f);
            return ack && ack->answered == id;
        },
        tries, seconds);
    if (!reply) return std::nullopt;
    return ubx::read_acknowledgement(*reply)->accepted;
}

// A full sa_mask blocks every other signal while note_signal runs; a signal that was already
// ignored gets its previous action back at once, yet stays saved for release.
void catch_ending_signals() {
    if (caught) return;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigfillset(&action.sa_mask);
    for_each_caught([&](int signal_number) {
        sigaction(signal_number, &action, &previous_actions[signal_number]);
        // A signal ignored by whoever started the run (nohup) stays ignored.
        if (previous_actions[signal_number].sa_handler == SIG_IGN)
            sigaction(signal_number, &previous_actions[signal_number], nullptr);
    });
    caught = true;
}

void release_ending_signals() {
    if (!caught) return;
    for_each_caught([](int signal_number) { sigaction(signal_number, &previous_actions[signal_number], nullptr); });
    caught = false;
}

int ending_signal() { return noted_signal; }

} // namespace receiver
