// The line to a u-blox receiver: UBX frames sent, everything received kept
// as the capture and cut into frames, and the waits, which sleep in poll()
// on the port and the terminal until a byte, a key or the next tick, and
// end early on an ending signal.
#pragma once

#include "ubx/configuration.h"
#include "ubx/frame.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace receiver {

int ending_signal();

// What came from the receiver, for the messages that say what it did not
// do: bytes, NMEA sentences, and the UBX messages by name.
struct ReceivedSummary {
    std::uint64_t bytes = 0;
    std::uint64_t nmea_sentences = 0;
    std::map<std::string, int> messages;
    // "nothing", "412 bytes, none of them a UBX message or NMEA sentence",
    // "NMEA sentences (12) and UBX NAV-PVT (3), ACK-ACK (1)".
    std::string text() const;
};

class UbxLink {
public:
    // Every whole message received, in order.
    std::function<void(const ubx::Frame&)> on_message;

    // Sends a frame; false when the line took it not within the countdown.
    bool send(const std::vector<std::uint8_t>& frame);

    // Takes what has arrived, without waiting.
    void take_arrived();
    // Waits for the next byte, key or tick (about 55 ms at most), then
    // takes what has arrived. A key pressed is taken and noted.
    void wait_and_take();
    bool key_pressed() const { return key_pressed_; }

    // Sends `frame` and waits up to `seconds` for a message that `answer`
    // takes; up to `tries` times. The message, or nothing after the last
    // try (or when an ending signal arrived).
    std::optional<ubx::Frame> ask(const std::vector<std::uint8_t>& frame,
                                  const std::function<bool(const ubx::Frame&)>& answer, int tries = 3,
                                  double seconds = 2.0);
    // The same for a CFG message: its ACK-ACK or ACK-NAK.
    std::optional<bool> configure(const std::vector<std::uint8_t>& frame, ubx::MessageId id, int tries = 3,
                                  double seconds = 2.0);

    // While finishing (putting the receiver back), an ending signal no
    // longer cuts a wait short.
    void finishing() { finishing_ = true; }
    // An ending signal arrived (and the receiver is not being put back),
    // or the device failed or hung up: no wait goes on.
    bool stopped() const;
    // The monotonic instant the last byte arrived; the instant of the first
    // look when none has.
    std::int64_t last_byte_ns() const { return last_byte_ns_; }

    const std::vector<std::uint8_t>& capture() const { return capture_; }
    const ReceivedSummary& received() const { return received_; }
    // The summary of what arrived since the mark.
    ReceivedSummary received_since_mark() const;
    void mark() { mark_ = received_; }

private:
    void take(const std::vector<std::uint8_t>& bytes);

    std::vector<std::uint8_t> capture_;
    ubx::FrameDecoder decoder_;
    ReceivedSummary received_;
    ReceivedSummary mark_;
    bool finishing_ = false;
    bool key_pressed_ = false;
    std::int64_t last_byte_ns_ = -1;
    int nmea_state_ = 0;  // 1 after "$", 2 after "$G" ...: a rough count of sentences
};

// Ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT and the others whose
// default action ends the process) noted instead of ending the process
// while the receiver's output is changed, so that it is put back and what
// was captured is kept. catch takes them over, leaving the ignored ones
// ignored; release gives them back to the console's handlers.
void catch_ending_signals();
void release_ending_signals();
// The signal noted; 0 when none.
int ending_signal();

} // namespace receiver
