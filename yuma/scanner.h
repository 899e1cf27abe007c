// The converter's record scanner: walks an almanac file keyword by keyword,
// forward only, and shows the end-of-file summary when the file runs out.
#pragma once

#include "yuma/dos_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace yuma {

enum class ScanResult {
    found,          // value_text() holds the text after the keyword's colon
    end_of_file,    // the end-of-file summary has been shown
    missing_colon,  // the corrupted-file report has been shown; the run must end with status 1
};

// Longest piece of a line the scanner reads at once; a longer line comes in
// pieces, each searched as a line of its own.
inline constexpr std::size_t scanner_line_limit = 189;

class RecordScanner {
public:
    explicit RecordScanner(DosTextReader& file) : file_(file) {}

    // Searches the current line, then each following line, for the keyword
    // (letters compared without regard to case). On success the scanner stays
    // on that line, so the same keyword is found there again by the next call.
    ScanResult find_keyword(std::string_view keyword);

    // Searches as find_keyword, but stops on the first line that holds
    // `bound` (which stays current, so the next find_keyword(bound) finds it
    // there) and at the end of the file, without any report. Gives the text
    // after the keyword's colon; nothing when the bound or the end comes
    // first or the keyword has no colon.
    std::optional<std::string> find_keyword_before(std::string_view keyword, std::string_view bound);

    const std::string& current_line() const { return current_line_; }
    std::string_view value_text() const;

    // Records whose conversion has begun; shown by the end-of-file summary.
    int record_count() const { return record_count_; }
    void begin_record() { ++record_count_; }

private:
    void show_end_of_file_summary() const;
    static void show_corrupted_file_report(std::string_view keyword);

    DosTextReader& file_;
    std::string current_line_;
    std::string next_line_;
    std::size_t value_start_ = 0;
    int record_count_ = 0;
};

} // namespace yuma
