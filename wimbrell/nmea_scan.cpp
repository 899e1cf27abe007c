#include "wimbrell/nmea_scan.h"

#include "console/console.h"
#include "text/line_reader.h"
#include "wimbrell/quit.h"
#include "wimbrell/sentence_check.h"

#include <cerrno>
#include <cstring>

namespace wimbrell {
void scan_nmea_file(const std::string& file_name, const std::string& shown_name, const std::string& unopened_name,
                    GpalmState& state) {
    text::LineReader reader;
    if (!reader.open(file_name)) {
        int reason = errno;
        quit_with_error("Could NOT find file < " + unopened_name + " >: " + std::strerror(reason));
    }

    for (;;) {
        text::LineReader::Next next = reader.next();
        if (next == text::LineReader::Next::end) break;
        if (next == text::LineReader::Next::long_line) continue;
        std::string_view nmea_line = reader.line();
        switch (check_sentence(nmea_line)) {
        case SentenceCheck::checksum_right:
            decode_gpalm(nmea_line, state);
            break;
        case SentenceCheck::bad_checksum:
            console::output_printf("\nLine %ld has a BAD CRC - line not used", reader.line_number());
            break;
        case SentenceCheck::skipped:
            break;
        }
    }
    // A failed read is no end of the capture: the sentences after it are missing.
    if (int reason = reader.error_number())
        quit_with_error("Could not read file < " + shown_name + " >: " + std::strerror(reason));
    reader.close();
}

} // namespace wimbrell
