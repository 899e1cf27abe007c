#include "gnss-station/log.h"

#include <mutex>
#include <unistd.h>

namespace gnss_station {

void log_line(const std::string& text) {
    static std::mutex mutex;
    std::string line = "gnss-station: " + text + "\n";
    std::lock_guard lock(mutex);
    std::size_t sent = 0;
    while (sent < line.size()) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + sent, line.size() - sent);
        if (n <= 0) return;  // no standard error: nothing to do about it
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace gnss_station
