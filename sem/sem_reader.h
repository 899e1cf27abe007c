// Reading a SEM almanac file: its header, then its records one by one.
// Blank lines between records are passed over; a record is the next eight
// lines, and a blank line or the end of the file before its eighth line cuts
// it short.
#pragma once

#include "sem/sem_text.h"
#include "text/line_reader.h"

#include <array>
#include <cstddef>
#include <string>

namespace sem {

class Reader {
public:
    explicit Reader(text::LineReader& file) : file_(file) {}

    // Reads the two header lines; false when they are no SEM header.
    bool read_header();
    const Header& header() const { return header_; }

    enum class Next {
        record,     // lines() holds the record's eight lines
        cut_short,  // only line_count() lines came before a blank line or the end
        end,        // no further record
    };
    Next next();

    // The lines of the record that next() gave; lines past line_count() are empty.
    std::array<std::string_view, record_line_count> lines() const;
    std::size_t line_count() const { return line_count_; }
    // Records begun so far, the current one included.
    int records_begun() const { return records_begun_; }
    // True when nothing but blank lines follows the current record.
    bool record_ends_file() const { return !have_pending_; }
    // Number of a line of the current record that was passed over for its
    // length, or 0.
    long long_line_number() const { return long_line_number_; }

private:
    // Moves pending_ onto the next line that is not blank.
    void find_pending();

    text::LineReader& file_;
    Header header_;
    std::array<std::string, record_line_count> lines_;
    std::size_t line_count_ = 0;
    int records_begun_ = 0;
    long long_line_number_ = 0;
    std::string pending_;
    long pending_long_line_ = 0;  // pending_ stands for a line passed over for its length
    bool have_pending_ = false;
};

} // namespace sem
