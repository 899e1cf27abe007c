// Asking a u-blox receiver for its subframes and putting its output back:
// the generation from MON-VER, the output rate of RXM-SFRBX (RXM-SFRB on
// u-blox 5 and 6) read first and then set to 1 on the port the host talks
// on, by CFG-MSG (up to the M8) or by items in the RAM layer (CFG-VALGET,
// CFG-VALSET; M9 and newer), never in the battery-backed RAM or the flash.
// The command that puts the rate back is kept as the serial port's
// farewell, so that it goes out on every way out.
#pragma once

#include "receiver/ubx_link.h"
#include "ubx/configuration.h"

#include <optional>
#include <string>
#include <vector>

namespace receiver {

enum class RateMethod { messages, items };  // CFG-MSG, or CFG-VALGET/CFG-VALSET

struct ReceiverPlan {
    ubx::MessageId subframes = ubx::rxm_sfrbx;
    std::vector<RateMethod> methods;  // in the order to try
    bool poll_almanac = false;        // AID-ALM (receivers before the M9)
};

// What MON-VER told (nothing when it did not answer): from protocol 27
// items first, else CFG-MSG first, the other one when the first is
// refused; RXM-SFRB below protocol 17, or without a protocol on u-blox 5
// and 6 hardware (hardware version 0004xxxx); AID-ALM polled below 27.
ReceiverPlan plan_for(const std::optional<ubx::ReceiverVersion>& version);

// The RXM-SFRBX items of the port behind a device: USB for a USB ACM
// device (/dev/ttyACM*), else UART1 and UART2.
std::vector<std::uint32_t> port_items_for(const std::string& device);

struct OutputChange {
    ubx::MessageId subframes;
    RateMethod method = RateMethod::messages;
    std::vector<std::uint8_t> put_back;  // the frame that restores the rate
    ubx::MessageId put_back_id;          // the CFG message it is
    std::string asked;                   // "CFG-MSG set RXM-SFRBX to 1 on the current port"
};

struct EnableResult {
    std::optional<OutputChange> change;  // set: the receiver took it
    bool no_answer = false;              // a question went three times without an answer
    std::string what;                    // what was asked, and what came back, for the message
};

// Reads the rate and sets it to 1 by one method. The farewell is set to
// the put-back frame before the rate changes.
EnableResult enable_subframes(UbxLink& link, const ReceiverPlan& plan, RateMethod method, const std::string& device);

// Sends the put-back frame until it is answered (three tries, 2 s each):
// true for ACK-ACK (the farewell is cleared then), false for ACK-NAK,
// nothing without an answer.
std::optional<bool> put_back(UbxLink& link, const OutputChange& change);

} // namespace receiver
