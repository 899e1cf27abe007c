// The converter's record scanner: splits an almanac file into records and
// walks one record keyword by keyword, forward only, never past its end.
//
// A record runs from a line that holds "ID:" (letters compared without
// regard to case) up to the line before the next such line, or to the end of
// the file. Text before the first "ID:" line belongs to no record. Of a
// record, the lines within its first record_text_limit bytes are kept and
// searched; later ones are read past, so memory stays flat on any file.
#pragma once

#include "text/line_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yuma {

inline constexpr std::size_t record_text_limit = 16 * text::line_limit;

enum class ScanResult {
    found,          // value_text() holds the text after the keyword's colon
    not_in_record,  // no line of the record from the current one on holds the keyword
    missing_colon,  // the keyword stands without a colon behind it: the file is corrupted
};

class RecordScanner {
public:
    explicit RecordScanner(text::LineReader& file) : file_(file) {}

    // Moves to the next record and onto its "ID:" line. False when the file
    // holds no further record.
    bool next_record();

    // Searches the current line, then each following line of the record, for
    // the keyword (letters compared without regard to case). On success the
    // scanner stays on that line, so the same keyword is found there again
    // by the next call.
    ScanResult find_keyword(std::string_view keyword);

    // True when a line of the record from the current one on holds the
    // keyword, with or without a colon; the scanner does not move.
    bool holds_keyword(std::string_view keyword) const;

    // Searches as find_keyword, but stops on the first line that holds
    // `bound`, and at the record's end, without any report; the scanner does
    // not move. Gives the text after the keyword's colon; nothing when the
    // bound or the end comes first or the keyword has no colon.
    std::optional<std::string> find_keyword_before(std::string_view keyword, std::string_view bound) const;

    std::string_view current_line() const;
    std::string_view value_text() const;

    // True when some record has been begun.
    bool any_record() const { return any_record_; }
    // True when the file ends with this record (no "ID:" line follows).
    bool record_ends_file() const { return ends_file_; }
    // Line number of the first line within the record that was passed over
    // for its length, or 0 when there is none.
    long long_line_number() const { return long_line_number_; }

    // True when a line of the record holds a NUL byte.
    bool record_holds_nul() const { return holds_nul_; }

private:
    struct Span { std::size_t start, size; };
    std::string_view line_at(std::size_t index) const;
    // Where the keyword first stands in the record from line `from` on:
    // the line's index and the position in it.
    std::optional<std::pair<std::size_t, std::size_t>> locate(std::string_view keyword, std::size_t from) const;

    text::LineReader& file_;
    std::string text_;          // the record's lines, each behind a line feed
    std::string folded_;        // text_ with a..z folded to A..Z
    std::vector<Span> lines_;
    bool holds_nul_ = false;
    std::string pending_;       // the "ID:" line that ended the last record
    bool have_pending_ = false;
    bool any_record_ = false;
    bool ends_file_ = false;
    long long_line_number_ = 0;
    std::size_t current_ = 0;   // index of the current line
    std::size_t value_start_ = 0;
};

// True when the line holds "ID:", letters compared without regard to case.
bool holds_id(std::string_view line);

} // namespace yuma
