// What the answers share between requests: each set file made once per
// snapshot, the status once per snapshot and second, the sky plot once per
// snapshot and minute. Two hundred trackers asking at once then cost one
// writing of the sets. Safe from the server's threads.
#pragma once

#include "station/board.h"
#include "station/request.h"
#include "station/set_files.h"
#include "station/sky_svg.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace station {

struct KeptFile {
    std::string content_type;
    std::shared_ptr<const std::string> body;
    std::string etag;
};

class AnswerCache {
public:
    std::shared_ptr<const KeptFile> set_file(const Snapshot& snapshot, const SetsQuery& query,
                                             const std::string& originator);
    std::shared_ptr<const std::string> status(const Snapshot& snapshot, std::int64_t now_unix);
    SkyPlots sky_plots;

private:
    // Files of another snapshot are dropped; so are all when a client's
    // CATNR queries would grow the map beyond this.
    static constexpr std::size_t most_files = 64;

    std::mutex mutex_;
    const Snapshot* files_of_ = nullptr;
    std::uint64_t files_generation_ = 0;
    std::map<std::tuple<int, int, long>, std::shared_ptr<const KeptFile>> files_;
    const Snapshot* status_of_ = nullptr;
    std::uint64_t status_generation_ = 0;
    std::int64_t status_second_ = 0;
    std::shared_ptr<const std::string> status_;
};

} // namespace station
