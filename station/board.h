// What the station serves, as one value: every satellite's newest set with
// where it came from, and the state of the sources. The part that keeps the
// sets fresh makes a new Snapshot whole and publishes it; the server takes
// the current one for each answer, so a client never sees half an update.
#pragma once

#include "sky/site.h"
#include "tle/element_set.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace station {

struct PublishedSet {
    tle::ElementSet set;
    char system = 'G';          // G, R, E, C, J, I: the GROUP a set falls in
    std::string source;         // "u-blox /dev/ttyACM0", "watch/brdc3450.24n"
    std::string data_time_utc;  // the newest ephemeris or almanac it was fitted to, "2024-12-10T12:00:00"
    std::int64_t fitted_unix = 0;  // when the station made the set (wall clock, seconds)
    double rms_km = -1;            // the fit's rms against the source's orbit; negative when not fitted
};

struct SourceState {
    std::string name;       // "u-blox /dev/ttyACM0", "watch /var/lib/gnss-station/drop"
    std::string state;      // "connected", "reopening in 8 s: /dev/ttyACM0 hung up", "watching"
    std::int64_t last_message_unix = 0;  // 0: nothing yet
    std::uint64_t messages = 0;
};

struct Snapshot {
    std::uint64_t generation = 0;       // one more with every publication
    std::int64_t sets_changed_unix = 0;  // Last-Modified of the set files
    std::int64_t started_unix = 0;
    std::vector<PublishedSet> sets;     // in system order (G R E C J I), then by name
    std::vector<SourceState> sources;
    std::optional<sky::Site> site;      // --site, for the sky plot of the page
};

// The current snapshot, replaced whole.
class Board {
public:
    void publish(std::shared_ptr<const Snapshot> next) {
        std::lock_guard lock(mutex_);
        current_ = std::move(next);
    }
    std::shared_ptr<const Snapshot> current() const {
        std::lock_guard lock(mutex_);
        return current_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Snapshot> current_ = std::make_shared<const Snapshot>();
};

} // namespace station
