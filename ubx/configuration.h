// The messages a host exchanges with a u-blox receiver to ask for output and
// to put it back: acknowledgements, the version poll, the per-port message
// rates (CFG-MSG, u-blox 5 to M8) and configuration items in the RAM layer
// (CFG-VALGET / CFG-VALSET, M9 and newer). Classes, ids and payload layouts
// are those of the u-blox receiver interface descriptions (the u-blox 8 / M8
// receiver description with its protocol, UBX-13003221, and the interface
// descriptions of the F9 and M10 receivers, UBX-18010854 and UBX-21035062).
#pragma once

#include "ubx/frame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ubx {

struct MessageId {
    std::uint8_t message_class = 0;
    std::uint8_t id = 0;
    bool operator==(const MessageId&) const = default;
};

// Classes and ids (interface descriptions, "UBX messages overview").
inline constexpr MessageId ack_nak{0x05, 0x00};
inline constexpr MessageId ack_ack{0x05, 0x01};
inline constexpr MessageId cfg_msg{0x06, 0x01};
inline constexpr MessageId cfg_valset{0x06, 0x8A};
inline constexpr MessageId cfg_valget{0x06, 0x8B};
inline constexpr MessageId mon_ver{0x0A, 0x04};
inline constexpr MessageId aid_alm{0x0B, 0x30};
inline constexpr MessageId rxm_sfrb{0x02, 0x11};
inline constexpr MessageId rxm_sfrbx{0x02, 0x13};

inline MessageId id_of(const Frame& frame) { return {frame.message_class, frame.message_id}; }

// "CFG-MSG", "NAV-PVT": the name of a message in the interface
// descriptions; "0x01 0x99" (class and id) for one not known here.
std::string message_name(MessageId id);

// A poll: the message with an empty payload (MON-VER, AID-ALM).
std::vector<std::uint8_t> poll(MessageId id);

// CFG-MSG keeps one output rate per port, in this order (M8 description,
// UBX-CFG-MSG and "Port numbers"): 0 I2C (DDC), 1 UART1, 2 UART2, 3 USB,
// 4 SPI, 5 reserved. A rate is "once every N navigation solutions"; 0 is off.
using PortRates = std::array<std::uint8_t, 6>;
inline constexpr std::size_t port_uart1 = 1;
inline constexpr std::size_t port_usb = 3;

// The poll of a message's rates (payload: class, id).
std::vector<std::uint8_t> cfg_msg_poll(MessageId message);
// Sets the rate on the port the message arrives on (payload: class, id, rate).
std::vector<std::uint8_t> cfg_msg_set_current_port(MessageId message, std::uint8_t rate);
// Sets the rates of all six ports (payload: class, id, six rates).
std::vector<std::uint8_t> cfg_msg_set_all_ports(MessageId message, const PortRates& rates);
// The rates a CFG-MSG reply of eight bytes gives for `message`; nothing for
// any other frame.
std::optional<PortRates> read_port_rates(const Frame& frame, MessageId message);
// What a CFG-MSG frame asks (the simulator's side): the message, and the
// rates of the 8-byte form or the one rate of the 3-byte form.
struct RateRequest {
    MessageId message;
    bool all_ports = false;
    PortRates rates{};        // all_ports
    std::uint8_t rate = 0;    // the current port
    bool poll = false;        // the 2-byte form
};
std::optional<RateRequest> read_rate_request(const Frame& frame);

// Configuration items: a 32-bit key whose bits 28..30 give the value's size
// (1: one bit stored in a byte, 2: one byte, 3: two, 4: four, 5: eight).
// The output rate of RXM-SFRBX per port, one byte each (F9 interface
// description, "CFG-MSGOUT-UBX_RXM_SFRBX_*").
inline constexpr std::uint32_t key_sfrbx_i2c = 0x20910231;
inline constexpr std::uint32_t key_sfrbx_uart1 = 0x20910232;
inline constexpr std::uint32_t key_sfrbx_uart2 = 0x20910233;
inline constexpr std::uint32_t key_sfrbx_usb = 0x20910234;
inline constexpr std::uint32_t key_sfrbx_spi = 0x20910235;

struct ItemValue {
    std::uint32_t key = 0;
    std::uint64_t value = 0;
    bool operator==(const ItemValue&) const = default;
};

// Bytes of an item's value from its key; 0 for a size code that is none.
std::size_t item_value_bytes(std::uint32_t key);

// CFG-VALGET poll of items from the RAM layer (version 0, layer 0, position 0).
std::vector<std::uint8_t> cfg_valget_ram(std::span<const std::uint32_t> keys);
// CFG-VALSET of items into the RAM layer only (version 0, layers bit 0):
// never the battery-backed RAM or the flash.
std::vector<std::uint8_t> cfg_valset_ram(std::span<const ItemValue> items);
// The items of a CFG-VALGET reply, or of a CFG-VALSET (the simulator's
// side) with its layers; nothing when the payload does not hold whole items.
struct ItemList {
    std::uint8_t layers = 0;
    std::vector<ItemValue> items;
};
std::optional<ItemList> read_items(const Frame& frame);
// The keys of a CFG-VALGET poll (the simulator's side).
std::optional<std::vector<std::uint32_t>> read_item_poll(const Frame& frame);

// ACK-ACK or ACK-NAK, and the message it answers.
struct Acknowledgement {
    MessageId answered;
    bool accepted = false;
};
std::optional<Acknowledgement> read_acknowledgement(const Frame& frame);
std::vector<std::uint8_t> acknowledgement(MessageId answered, bool accepted);

// MON-VER: software and hardware version, then 30-character extensions
// ("PROTVER=18.00", "FWVER=SPG 3.01"; u-blox 7 wrote "PROTVER 14.00").
struct ReceiverVersion {
    std::string software;
    std::string hardware;
    std::vector<std::string> extensions;
    double protocol = 0;  // from PROTVER; 0 when the receiver names none
};
std::optional<ReceiverVersion> read_receiver_version(const Frame& frame);
std::vector<std::uint8_t> receiver_version_reply(const ReceiverVersion& version);

// The protocol version from which receivers are configured by items
// (CFG-VALSET); older ones by CFG-MSG (u-blox "generation 9" interface:
// protocol 27.00 of the F9 and M9 on).
inline constexpr double first_item_protocol = 27.0;
// The protocol version from which receivers send RXM-SFRBX; older ones
// (u-blox 5 and 6) send RXM-SFRB (M8 description: RXM-SFRBX from
// protocol 17).
inline constexpr double first_sfrbx_protocol = 17.0;

} // namespace ubx
