/*
 * Watches a folder by polling. run() calls look() about once a second and passes each path it
 * returns to on_file_, counting it in the shared state. look() compares each listed file's size
 * and write time with what the previous look stored in seen_, and returns a file once it is
 * unchanged across two looks. seen_ and folder_missing_said_ are used without the lock, so look()
 * must not run on two threads at once.
 */
#include "gnss-station/watch.h"

#include "gnss-station/log.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace gnss_station {

WatchedFolder::WatchedFolder(std::string folder, std::function<void(const std::string& path)> on_file)
    : folder_(std::move(folder)), on_file_(std::move(on_file)) {
    state_.name = "watch " + folder_;
    state_.state = "watching";
}

WatchedFolder::~WatchedFolder() { stop(); }

void WatchedFolder::start() { thread_ = std::thread([this] { run(); }); }

void WatchedFolder::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

station::SourceState WatchedFolder::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::vector<std::string> WatchedFolder::look() {
    namespace fs = std::filesystem;
    std::vector<std::string> complete;
    std::error_code error;
    fs::directory_iterator entries(folder_, error);
    if (error) {
        // The log gets one line per spell of failure, while the state gets the current error on
        // every look.
        if (!folder_missing_said_) log_line("watch " + folder_ + ": " + error.message());
        folder_missing_said_ = true;
        std::lock_guard lock(mutex_);
        state_.state = "cannot read the folder: " + error.message();
        return complete;
    }
    // A recovery is logged only after a logged failure.
    if (folder_missing_said_) log_line("watch " + folder_ + ": watching again");
    folder_missing_said_ = false;
    std::map<std::string, Seen> now;
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".") || !entry.is_regular_file(error)) continue;
        Seen seen;
        seen.size = entry.file_size(error);
        // A file that cannot be sized, for example one gone since the listing, is left out and so
        // forgotten.
        if (error) continue;
        seen.modified_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               entry.last_write_time(error).time_since_epoch())
                               .count();
        // A file seen for the first time is never returned. In the test, "part" is recorded, "part
        // and more" changes the size and is recorded afresh, and the third, identical look returns
        // it.
        auto before = seen_.find(name);
        if (before != seen_.end() && before->second.size == seen.size &&
            before->second.modified_ns == seen.modified_ns) {
            // handed_on is carried only while nothing changed; a new size or time starts a fresh
            // Seen with handed_on false, so a replacement is handed on again once it stands still.
            seen.handed_on = before->second.handed_on;
            if (!seen.handed_on) {
                complete.push_back(entry.path().string());
                seen.handed_on = true;
            }
        }
        now[name] = seen;
    }
    // Rebuilt from the files present now, so vanished files drop out.
    seen_ = std::move(now);
    std::lock_guard lock(mutex_);
    state_.state = "watching";
    return complete;
}

void WatchedFolder::run() {
    while (!stopping_) {
        for (const std::string& path : look()) {
            {
                std::lock_guard lock(mutex_);
                state_.last_message_unix = std::time(nullptr);
                ++state_.messages;
            }
            on_file_(path);
            if (stopping_) return;
        }
        // Ten 100 ms steps give about a second between looks, checking stopping_ at each step.
        for (int i = 0; i < 10 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace gnss_station
