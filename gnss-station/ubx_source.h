// The u-blox receiver as a source, read on a thread of its own: the same
// link as dostrup --ubx (MON-VER, the plan, the subframe rate set in RAM
// only, never the flash), every message handed on as it comes. A device
// that cannot be opened, fails, hangs up or stays silent for 20 s is
// closed and reopened after 1, 2, 4 ... up to 60 s, said once per outage.
// The rate is put back when the source stops, and by the port's farewell
// on every other way out.
#pragma once

#include "station/board.h"
#include "ubx/frame.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace gnss_station {

inline constexpr std::int64_t receiver_silence_ns = 20'000'000'000;
inline constexpr int longest_backoff_s = 60;

class UbxSource {
public:
    UbxSource(std::string device, int baud, std::function<void(const ubx::Frame&)> on_message);
    ~UbxSource();  // stops
    void start();
    // Puts the rate back and closes the device; returns when done.
    void stop();
    station::SourceState state() const;

private:
    void run();
    // One connection, from the open to its end; the reason it ended, empty
    // when stopped.
    std::string connect_and_read();
    void set_state(const std::string& state);
    void sleep_unless_stopped(int seconds);

    std::string device_;
    int baud_;
    std::function<void(const ubx::Frame&)> on_message_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    station::SourceState state_;
};

} // namespace gnss_station
