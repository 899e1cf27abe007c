// The sets kept fresh: the receiver's messages go into the store, and a
// thread of its own refits from the store's log, at most once every
// refit_every_s, whenever new messages were kept; each file of the
// watched folder is fitted as it comes. Every refit publishes a whole new
// snapshot on the board. The capture is written beside the state at each
// refit, the very bytes fitted (from memory, so that a full disk stops no
// refit), so that kelbrin run on it gives the sets published.
#pragma once

#include "gnss-station/fitting.h"
#include "gnss-station/sets.h"
#include "gnss-station/store.h"
#include "station/board.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gnss_station {

class Refitter {
public:
    // `capture_path`: where the capture is written (in the state folder;
    // empty: nowhere); `capture_source` names it in
    // the sets fitted from it ("u-blox /dev/ttyACM0").
    Refitter(station::Board& board, FitContext context, std::string capture_path, std::string capture_source,
             int refit_every_s);
    ~Refitter();

    // Before start: the sets of the state file, the capture read back.
    void restore(const std::vector<station::PublishedSet>& sets, const std::string& capture);
    void start();
    void stop();

    // From the receiver's thread: one message.
    void take_message(const ubx::Frame& frame);
    // From the watching thread: a file dropped in, fitted there.
    void take_file(const std::string& path);

    // What goes with every snapshot: the sources' states and the site.
    void set_sources(std::function<std::vector<station::SourceState>()> sources);
    void set_site(std::optional<sky::Site> site);
    void set_refit_every(int seconds);
    // Publishes again (a source's state or the site changed).
    void republish();

    // The sets published, for the state file; a count that grows with
    // every publication that changed them.
    std::vector<station::PublishedSet> sets() const;
    std::uint64_t sets_generation() const;
    // Writes the capture now (on the way out); the reason when it failed.
    std::optional<std::string> write_capture();

private:
    std::optional<std::string> write_capture(const std::string& log);
    void run();
    void refit_from_store();
    void publish_locked(bool sets_changed);

    station::Board& board_;
    FitContext context_;
    std::string capture_path_;
    std::string capture_source_;
    std::int64_t refit_every_s_;
    std::int64_t started_unix_;

    mutable std::mutex mutex_;  // everything below
    std::condition_variable wake_;
    CaptureStore store_;
    bool store_changed_ = false;
    SetTable table_;
    std::uint64_t generation_ = 0;
    std::uint64_t sets_generation_ = 0;
    std::int64_t sets_changed_unix_ = 0;
    std::optional<sky::Site> site_;
    std::function<std::vector<station::SourceState>()> sources_;
    bool stopping_ = false;
    std::thread thread_;
    std::mutex capture_mutex_;  // one writer of the capture at a time
    std::string capture_failure_;  // said once until a write succeeds
};

} // namespace gnss_station
