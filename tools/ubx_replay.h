// A u-blox log as the simulator replays it: its UBX messages in order, each
// with the receiver time it went out at, and the almanac it holds in the
// form of the answers to an AID-ALM poll.
#pragma once

#include "ubx/frame.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ubxsim {

struct TimedMessage {
    std::int64_t at_ms = 0;               // since the log's first message
    ubx::Frame frame;                     // a whole message
    std::vector<std::uint8_t> bytes;      // the message as it was on the line
};

// The receiver time a message carries, in milliseconds of the GPS week:
// the iTOW of NAV messages and of RXM-RAW, and for a GPS subframe in
// RXM-SFRBX the time it ended, the time of week of its handover word
// (IS-GPS-200, 20.3.3.2: the TOW count gives the start of the next
// subframe, in units of 6 s). -1 when the message carries none.
std::int64_t message_time_ms(const ubx::Frame& frame);

// The log's messages (comment lines, NMEA and damaged frames left out),
// each timed by the last time seen: times run forward only; a week's
// rollover counts on; a gap of more than a minute (a log pieced together)
// counts as one second.
std::vector<TimedMessage> replay_schedule(std::span<const std::uint8_t> log);

bool is_subframe_message(const ubx::Frame& frame);

// The AID-ALM answers for the GPS almanac pages (subframe 5 pages 1-24,
// subframe 4 pages 2-5 and 7-10) that the log's RXM-SFRBX carry, the last
// of each satellite, in PRN order. Each holds words 3 to 10 of its page,
// the 24 data bits in bits 0..23 (M8 description, UBX-AID-ALM), and as its
// week the GPS week of the log's last subframe 1, widened into the present
// 1024-week era.
std::vector<std::vector<std::uint8_t>> almanac_answers(const std::vector<TimedMessage>& messages);

// The AID-ALM answer for a satellite of which there is no almanac: svid
// and week only.
std::vector<std::uint8_t> no_almanac_answer(int prn);

} // namespace ubxsim
