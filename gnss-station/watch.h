// The watched folder: every regular file dropped in (names starting with a
// dot are files still being written) is handed on once, when it is
// complete: its size and time unchanged over two looks a second apart, as a
// file moved in whole or closed after writing is at once. A file replaced
// by another of the same name is handed on again.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "station/board.h"

namespace gnss_station {

class WatchedFolder {
public:
    WatchedFolder(std::string folder, std::function<void(const std::string& path)> on_file);
    ~WatchedFolder();  // stops
    void start();
    void stop();
    station::SourceState state() const;
    const std::string& folder() const { return folder_; }

    // One look: the files that became complete since the last look. Public
    // for the tests.
    std::vector<std::string> look();

private:
    struct Seen {
        std::uintmax_t size = 0;
        std::int64_t modified_ns = 0;
        bool handed_on = false;
    };
    void run();

    std::string folder_;
    std::function<void(const std::string&)> on_file_;
    std::map<std::string, Seen> seen_;
    bool folder_missing_said_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    station::SourceState state_;
};

} // namespace gnss_station
