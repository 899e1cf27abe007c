// What the station keeps of the receiver: its messages as a u-blox log
// (the capture that kelbrin reads and the sets are fitted from), bounded by
// the data's own time: the 48 hours before the newest time heard. A
// message that repeats one kept (the same subframe words sent again) is not
// kept twice; navigation solutions and raw measurements, which only date
// the log, one every 10 minutes of data time; the receiver's answers to
// commands not at all.
#pragma once

#include "ubx/frame.h"
#include "ubx/navigation_collector.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace gnss_station {

inline constexpr double kept_span_s = 48 * 3600.0;
inline constexpr double dating_message_step_s = 600.0;

// The key by which a message repeats another: its class and id, and the
// payload that carries its data; a GPS or QZSS subframe's words after the
// two that carry the time of week. Empty: not kept at all.
std::string repeat_key(const ubx::Frame& frame);

class CaptureStore {
public:
    // Takes a whole message; true when it was kept.
    bool take(const ubx::Frame& frame);
    // Takes every message of a log (the capture read back at start).
    void take_log(const std::string& bytes);
    // The kept messages in the order they came, as a u-blox log.
    std::string log() const;
    std::size_t messages() const { return kept_.size(); }
    std::size_t bytes() const { return bytes_; }
    // Seconds of the newest time heard in the data (GPS week modulo 1024
    // and seconds of week), when one was.
    std::optional<double> newest_data_seconds() const { return newest_; }

private:
    struct Kept {
        std::optional<double> data_seconds;  // nothing until the data gave a time
        std::string key;
        std::string wire;
    };
    void note_time(const ubx::Frame& frame);
    void drop_old();

    std::deque<Kept> kept_;
    std::unordered_map<std::string, int> keys_;  // of the kept messages, with their counts
    std::map<std::pair<int, int>, double> last_dating_;  // class, id: the data time of the last kept
    std::size_t bytes_ = 0;
    std::optional<double> newest_;
    ubx::NavigationCollector clock_;  // dates the messages; renewed now and then to stay small
    std::size_t clock_frames_ = 0;
};

} // namespace gnss_station
