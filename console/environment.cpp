#include "console/environment.h"

#include <cstdlib>
#include <ctime>

namespace console {

bool set_time_zone() {
    if (setenv("TZ", "NZT12", 1) != 0) return false;
    tzset();
    return true;
}

int read_clock_year() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_year + 1900;
}

} // namespace console
