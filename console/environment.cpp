#include "console/environment.h"

#include "console/console.h"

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

bool clock_year_accepted(int year) { return year >= 1999 && year <= 2036; }

void report_clock_year_refused() {
    set_text_colour(red);
    bell();
    for (const char* line : {"PC Yr has been found to be out of the range the program works.",
                             "Program only works when PC Yr > 1998 and < 2037.",
                             "Maybe your PC clock is wrong, or its time to RETIRE this Program."}) {
        console_write(line);
        output_write("\n\n");
    }
    set_text_colour(white);
}

} // namespace console
