#include "yuma/scanner.h"

#include "console/console.h"
#include "yuma/find_text.h"

#include <string>

namespace yuma {

ScanResult RecordScanner::find_keyword(std::string_view keyword) {
    for (;;) {
        if (auto at = find_text(current_line_, keyword)) {
            std::string_view rest = std::string_view(current_line_).substr(*at);
            auto colon = find_text(rest, ":");
            if (!colon) {
                show_corrupted_file_report(keyword);
                return ScanResult::missing_colon;
            }
            value_start_ = *at + *colon + 1;
            return ScanResult::found;
        }
        if (!file_.read_line(next_line_, scanner_line_limit)) break;
        current_line_.swap(next_line_);
    }
    // The file has no more characters; the last text read stays current.
    value_start_ = current_line_.size();
    show_end_of_file_summary();
    return ScanResult::end_of_file;
}

std::optional<std::string> RecordScanner::find_keyword_before(std::string_view keyword, std::string_view bound) {
    for (;;) {
        if (find_text(current_line_, bound)) return std::nullopt;
        if (auto at = find_text(current_line_, keyword)) {
            std::string_view rest = std::string_view(current_line_).substr(*at);
            auto colon = find_text(rest, ":");
            if (!colon) return std::nullopt;
            return std::string(rest.substr(*colon + 1));
        }
        if (!file_.read_line(next_line_, scanner_line_limit)) return std::nullopt;
        current_line_.swap(next_line_);
    }
}

std::string_view RecordScanner::value_text() const {
    return std::string_view(current_line_).substr(value_start_);
}

void RecordScanner::show_end_of_file_summary() const {
    if (record_count_ > 0) {
        console::set_text_colour(console::green);
        console::console_write("\r\nEnd of ALMANAC file reached - Output file =");
        console::set_text_colour(console::white);
        console::console_write(" GPS.TLE ");
        console::output_write("with ");
        console::console_printf("%d ", record_count_);
        console::output_write("satellite(s).\n");
    } else {
        console::set_text_colour(console::red);
        console::console_write("\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n");
        console::set_text_colour(console::white);
    }
}

void RecordScanner::show_corrupted_file_report(std::string_view keyword) {
    console::bell();
    console::set_text_colour(console::red);
    console::console_printf("Could not find <:> with <%s> in ALMANAC FILE", std::string(keyword).c_str());
    console::console_write("\r\nPerhaps the ALMANAC File is corrupted !!\r\n\r\n");
}

} // namespace yuma
