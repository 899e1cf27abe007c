#include "tools/ubx_replay.h"

#include "ubx/configuration.h"

#include <array>
#include <map>

namespace ubxsim {
namespace {

constexpr std::int64_t week_ms = 7LL * 86400 * 1000;
constexpr std::int64_t longest_gap_ms = 60'000;
constexpr std::int64_t filled_gap_ms = 1'000;

// RXM-SFRBX payload (M8 description, UBX-RXM-SFRBX): gnssId, svId,
// reserved/sigId, freqId, numWords, chn, version, reserved, then numWords
// 32-bit words. For GPS L1C/A each holds a 30-bit word of the subframe,
// its 24 data bits in bits 29..6.
constexpr std::size_t sfrbx_head = 8;
constexpr std::uint8_t gnss_gps = 0;

std::uint32_t u32(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::uint32_t>(p[at]) | static_cast<std::uint32_t>(p[at + 1]) << 8 |
           static_cast<std::uint32_t>(p[at + 2]) << 16 | static_cast<std::uint32_t>(p[at + 3]) << 24;
}

// The 24 data bits of GPS word n (1-based) of an SFRBX subframe.
std::uint32_t gps_word(const ubx::Frame& frame, int n) {
    return (u32(frame.payload, sfrbx_head + 4 * static_cast<std::size_t>(n - 1)) >> 6) & 0xFFFFFF;
}

bool gps_subframe(const ubx::Frame& frame) {
    return ubx::id_of(frame) == ubx::rxm_sfrbx && frame.payload.size() >= sfrbx_head + 40 &&
           frame.payload[0] == gnss_gps && frame.payload[4] >= 10;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The 10-bit week of 2019-04-07 on: GPS week 2048 began the present era.
constexpr int era_first_week = 2048;

} // namespace

std::int64_t message_time_ms(const ubx::Frame& frame) {
    const std::vector<std::uint8_t>& p = frame.payload;
    bool itow = (frame.message_class == 0x01 || ubx::id_of(frame) == ubx::MessageId{0x02, 0x10}) && p.size() >= 4;
    if (itow) return static_cast<std::int64_t>(u32(p, 0)) % week_ms;
    if (gps_subframe(frame)) {
        std::int64_t tow_count = (gps_word(frame, 2) >> 7) & 0x1FFFF;  // HOW bits 1-17
        return tow_count * 6000 % week_ms;
    }
    return -1;
}

bool is_subframe_message(const ubx::Frame& frame) {
    return ubx::id_of(frame) == ubx::rxm_sfrbx || ubx::id_of(frame) == ubx::rxm_sfrb;
}

std::vector<TimedMessage> replay_schedule(std::span<const std::uint8_t> log) {
    std::vector<TimedMessage> messages;
    std::int64_t last_time = -1;  // of the week, from the log
    std::int64_t elapsed = 0;
    for (ubx::Frame& frame : ubx::decode_all(log)) {
        if (frame.kind != ubx::Frame::Kind::message) continue;
        std::int64_t time = message_time_ms(frame);
        if (time >= 0) {
            if (last_time >= 0) {
                std::int64_t step = time - last_time;
                if (step < -week_ms / 2) step += week_ms;  // the week rolled over
                if (step > longest_gap_ms) step = filled_gap_ms;
                if (step > 0) elapsed += step;
            }
            if (last_time < 0 || time != last_time) last_time = time;
        }
        TimedMessage message;
        message.at_ms = elapsed;
        std::size_t length = ubx::header_bytes + frame.payload.size() + ubx::checksum_bytes;
        message.bytes.assign(log.begin() + static_cast<std::ptrdiff_t>(frame.offset),
                             log.begin() + static_cast<std::ptrdiff_t>(frame.offset + length));
        message.frame = std::move(frame);
        messages.push_back(std::move(message));
    }
    return messages;
}

std::vector<std::vector<std::uint8_t>> almanac_answers(const std::vector<TimedMessage>& messages) {
    std::map<int, std::array<std::uint32_t, 8>> pages;
    int week = 0;
    for (const TimedMessage& m : messages) {
        if (!gps_subframe(m.frame)) continue;
        int subframe = static_cast<int>((gps_word(m.frame, 2) >> 2) & 0x7);  // HOW bits 20-22
        if (subframe == 1) week = static_cast<int>(gps_word(m.frame, 3) >> 14) + era_first_week;  // WN, bits 61-70
        if (subframe != 4 && subframe != 5) continue;
        std::uint32_t word3 = gps_word(m.frame, 3);
        int data_id = static_cast<int>(word3 >> 22);
        int sv_id = static_cast<int>((word3 >> 16) & 0x3F);  // the page's SV ID (IS-GPS-200, 20.3.3.5.1)
        if (data_id != 1 || sv_id < 1 || sv_id > 32) continue;
        std::array<std::uint32_t, 8> words{};
        for (int n = 3; n <= 10; ++n) words[static_cast<std::size_t>(n - 3)] = gps_word(m.frame, n);
        pages[sv_id] = words;
    }
    std::vector<std::vector<std::uint8_t>> answers;
    for (const auto& [prn, words] : pages) {
        std::vector<std::uint8_t> payload;
        put_u32(payload, static_cast<std::uint32_t>(prn));
        put_u32(payload, static_cast<std::uint32_t>(week));
        for (std::uint32_t word : words) put_u32(payload, word);
        answers.push_back(ubx::encode(ubx::aid_alm.message_class, ubx::aid_alm.id, payload));
    }
    return answers;
}

std::vector<std::uint8_t> no_almanac_answer(int prn) {
    std::vector<std::uint8_t> payload;
    put_u32(payload, static_cast<std::uint32_t>(prn));
    put_u32(payload, 0);
    return ubx::encode(ubx::aid_alm.message_class, ubx::aid_alm.id, payload);
}

} // namespace ubxsim
