#include "wimbrell/nmea_scan.h"

#include "console/console.h"
#include "wimbrell/quit.h"
#include "wimbrell/sentence_check.h"
#include "yuma/dos_text.h"

#include <cerrno>
#include <cstring>

namespace wimbrell {

void scan_nmea_file(const std::string& file_name, GpalmState& state) {
    yuma::DosTextReader reader;
    if (!reader.open(file_name)) {
        int reason = errno;
        std::string shown = file_name == "nmea.txt" ? "NMEA.TXT" : file_name;
        quit_with_error("Could NOT find file < " + shown + " >: " + std::strerror(reason));
    }

    std::string nmea_line;
    long nmea_line_number = 0;
    for (;;) {
        ++nmea_line_number;
        if (!reader.read_line(nmea_line, nmea_line_chars)) break;
        switch (check_sentence(nmea_line)) {
        case SentenceCheck::checksum_right:
            decode_gpalm(nmea_line, state);
            break;
        case SentenceCheck::bad_checksum:
            console::output_printf("\nLine %ld has a BAD CRC - line not used", nmea_line_number);
            break;
        case SentenceCheck::skipped:
            break;
        }
    }
    reader.close();
}

} // namespace wimbrell
