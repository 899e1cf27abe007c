#include "ubx/configuration.h"

#include <cstdio>
#include <cstdlib>

namespace ubx {
namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t get_le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    return value;
}

std::vector<std::uint8_t> frame_for(MessageId id, const std::vector<std::uint8_t>& payload) {
    return encode(id.message_class, id.id, payload);
}

// A fixed-width text field: up to its first NUL, trailing blanks dropped.
std::string text_field(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        if (b == 0) break;
        text += static_cast<char>(b);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

constexpr std::size_t version_text_bytes = 30;   // swVersion, each extension
constexpr std::size_t hardware_text_bytes = 10;  // hwVersion

} // namespace

std::string message_name(MessageId id) {
    struct Named {
        MessageId id;
        const char* name;
    };
    // The interface descriptions' names of the messages a receiver or a log
    // commonly holds ("UBX messages overview").
    static constexpr Named names[] = {
        {{0x01, 0x01}, "NAV-POSECEF"}, {{0x01, 0x02}, "NAV-POSLLH"},  {{0x01, 0x03}, "NAV-STATUS"},
        {{0x01, 0x04}, "NAV-DOP"},     {{0x01, 0x06}, "NAV-SOL"},     {{0x01, 0x07}, "NAV-PVT"},
        {{0x01, 0x11}, "NAV-VELECEF"}, {{0x01, 0x12}, "NAV-VELNED"},  {{0x01, 0x20}, "NAV-TIMEGPS"},
        {{0x01, 0x21}, "NAV-TIMEUTC"}, {{0x01, 0x22}, "NAV-CLOCK"},   {{0x01, 0x26}, "NAV-TIMELS"},
        {{0x01, 0x30}, "NAV-SVINFO"},
        {{0x01, 0x35}, "NAV-SAT"},     {{0x01, 0x43}, "NAV-SIG"},     {{0x01, 0x61}, "NAV-EOE"},
        {{0x02, 0x10}, "RXM-RAW"},     {rxm_sfrb, "RXM-SFRB"},        {{0x02, 0x14}, "RXM-MEASX"},
        {rxm_sfrbx, "RXM-SFRBX"},      {{0x02, 0x15}, "RXM-RAWX"},    {{0x02, 0x20}, "RXM-SVSI"},
        {{0x04, 0x00}, "INF-ERROR"},   {{0x04, 0x01}, "INF-WARNING"}, {{0x04, 0x02}, "INF-NOTICE"},
        {{0x04, 0x03}, "INF-TEST"},    {{0x04, 0x04}, "INF-DEBUG"},   {ack_nak, "ACK-NAK"},
        {ack_ack, "ACK-ACK"},          {{0x06, 0x00}, "CFG-PRT"},     {cfg_msg, "CFG-MSG"},
        {{0x06, 0x08}, "CFG-RATE"},    {{0x06, 0x09}, "CFG-CFG"},     {{0x06, 0x24}, "CFG-NAV5"},
        {{0x06, 0x3E}, "CFG-GNSS"},    {cfg_valset, "CFG-VALSET"},    {cfg_valget, "CFG-VALGET"},
        {{0x06, 0x8C}, "CFG-VALDEL"},  {mon_ver, "MON-VER"},          {{0x0A, 0x09}, "MON-HW"},
        {{0x0A, 0x38}, "MON-RF"},      {{0x0B, 0x01}, "AID-INI"},     {{0x0B, 0x02}, "AID-HUI"},
        {aid_alm, "AID-ALM"},          {{0x0B, 0x31}, "AID-EPH"},     {{0x0D, 0x01}, "TIM-TP"},
        {{0x13, 0x00}, "MGA-GPS"},     {{0x13, 0x02}, "MGA-GAL"},     {{0x13, 0x03}, "MGA-BDS"},
        {{0x13, 0x05}, "MGA-QZSS"},    {{0x13, 0x06}, "MGA-GLO"},     {{0x13, 0x60}, "MGA-ACK"},
        {{0x27, 0x03}, "SEC-UNIQID"},
    };
    for (const Named& n : names)
        if (n.id == id) return n.name;
    char text[24];
    std::snprintf(text, sizeof text, "0x%02X 0x%02X", id.message_class, id.id);
    return text;
}

std::vector<std::uint8_t> poll(MessageId id) { return frame_for(id, {}); }

std::vector<std::uint8_t> cfg_msg_poll(MessageId message) {
    return frame_for(cfg_msg, {message.message_class, message.id});
}

std::vector<std::uint8_t> cfg_msg_set_current_port(MessageId message, std::uint8_t rate) {
    return frame_for(cfg_msg, {message.message_class, message.id, rate});
}

std::vector<std::uint8_t> cfg_msg_set_all_ports(MessageId message, const PortRates& rates) {
    std::vector<std::uint8_t> payload{message.message_class, message.id};
    payload.insert(payload.end(), rates.begin(), rates.end());
    return frame_for(cfg_msg, payload);
}

std::optional<PortRates> read_port_rates(const Frame& frame, MessageId message) {
    auto request = read_rate_request(frame);
    if (!request || !request->all_ports || !(request->message == message)) return std::nullopt;
    return request->rates;
}

std::optional<RateRequest> read_rate_request(const Frame& frame) {
    if (frame.kind != Frame::Kind::message || !(id_of(frame) == cfg_msg)) return std::nullopt;
    const std::vector<std::uint8_t>& p = frame.payload;
    if (p.size() != 2 && p.size() != 3 && p.size() != 8) return std::nullopt;
    RateRequest request;
    request.message = {p[0], p[1]};
    request.poll = p.size() == 2;
    if (p.size() == 3) request.rate = p[2];
    if (p.size() == 8) {
        request.all_ports = true;
        for (std::size_t i = 0; i < request.rates.size(); ++i) request.rates[i] = p[2 + i];
    }
    return request;
}

std::size_t item_value_bytes(std::uint32_t key) {
    switch ((key >> 28) & 0x7) {
    case 1: return 1;
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 8;
    default: return 0;
    }
}

std::vector<std::uint8_t> cfg_valget_ram(std::span<const std::uint32_t> keys) {
    // version 0, layer 0 (RAM), position 0 (two bytes), then the keys.
    std::vector<std::uint8_t> payload{0x00, 0x00, 0x00, 0x00};
    for (std::uint32_t key : keys) put_u32(payload, key);
    return frame_for(cfg_valget, payload);
}

std::vector<std::uint8_t> cfg_valset_ram(std::span<const ItemValue> items) {
    // version 0, layers: bit 0 RAM only (bit 1 BBR and bit 2 flash stay
    // clear), two reserved bytes, then key and value pairs.
    std::vector<std::uint8_t> payload{0x00, 0x01, 0x00, 0x00};
    for (const ItemValue& item : items) {
        put_u32(payload, item.key);
        for (std::size_t i = 0; i < item_value_bytes(item.key); ++i)
            payload.push_back(static_cast<std::uint8_t>(item.value >> (8 * i)));
    }
    return frame_for(cfg_valset, payload);
}

std::optional<ItemList> read_items(const Frame& frame) {
    if (frame.kind != Frame::Kind::message) return std::nullopt;
    if (!(id_of(frame) == cfg_valget) && !(id_of(frame) == cfg_valset)) return std::nullopt;
    std::span<const std::uint8_t> p = frame.payload;
    if (p.size() < 4) return std::nullopt;
    ItemList list;
    list.layers = p[1];
    std::size_t at = 4;
    while (at < p.size()) {
        if (p.size() - at < 4) return std::nullopt;
        auto key = static_cast<std::uint32_t>(get_le(p, at, 4));
        std::size_t size = item_value_bytes(key);
        if (size == 0 || p.size() - at - 4 < size) return std::nullopt;
        list.items.push_back({key, get_le(p, at + 4, size)});
        at += 4 + size;
    }
    return list;
}

std::optional<std::vector<std::uint32_t>> read_item_poll(const Frame& frame) {
    if (frame.kind != Frame::Kind::message || !(id_of(frame) == cfg_valget)) return std::nullopt;
    std::span<const std::uint8_t> p = frame.payload;
    if (p.size() < 4 || (p.size() - 4) % 4 != 0) return std::nullopt;
    std::vector<std::uint32_t> keys;
    for (std::size_t at = 4; at < p.size(); at += 4) keys.push_back(static_cast<std::uint32_t>(get_le(p, at, 4)));
    return keys;
}

std::optional<Acknowledgement> read_acknowledgement(const Frame& frame) {
    if (frame.kind != Frame::Kind::message || frame.payload.size() != 2) return std::nullopt;
    MessageId id = id_of(frame);
    if (!(id == ack_ack) && !(id == ack_nak)) return std::nullopt;
    return Acknowledgement{{frame.payload[0], frame.payload[1]}, id == ack_ack};
}

std::vector<std::uint8_t> acknowledgement(MessageId answered, bool accepted) {
    return frame_for(accepted ? ack_ack : ack_nak, {answered.message_class, answered.id});
}

std::optional<ReceiverVersion> read_receiver_version(const Frame& frame) {
    if (frame.kind != Frame::Kind::message || !(id_of(frame) == mon_ver)) return std::nullopt;
    std::span<const std::uint8_t> p = frame.payload;
    std::size_t head = version_text_bytes + hardware_text_bytes;
    if (p.size() < head || (p.size() - head) % version_text_bytes != 0) return std::nullopt;
    ReceiverVersion version;
    version.software = text_field(p.subspan(0, version_text_bytes));
    version.hardware = text_field(p.subspan(version_text_bytes, hardware_text_bytes));
    for (std::size_t at = head; at < p.size(); at += version_text_bytes) {
        std::string extension = text_field(p.subspan(at, version_text_bytes));
        if (extension.rfind("PROTVER", 0) == 0 && extension.size() > 8) {
            const char* number = extension.c_str() + 8;  // after "PROTVER=" or "PROTVER "
            char* end = nullptr;
            double value = std::strtod(number, &end);
            if (end != number && value > 0 && value < 1000) version.protocol = value;
        }
        version.extensions.push_back(std::move(extension));
    }
    return version;
}

std::vector<std::uint8_t> receiver_version_reply(const ReceiverVersion& version) {
    std::vector<std::uint8_t> payload;
    auto put_text = [&](const std::string& text, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) payload.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    };
    put_text(version.software, version_text_bytes);
    put_text(version.hardware, hardware_text_bytes);
    for (const std::string& extension : version.extensions) put_text(extension, version_text_bytes);
    return frame_for(mon_ver, payload);
}

} // namespace ubx
