#include "sem/sem_reader.h"

namespace sem {
namespace {

bool blank_line(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

} // namespace

bool Reader::read_header() {
    std::string count_line;
    if (file_.next() == text::LineReader::Next::line) count_line = file_.line();
    if (file_.next() != text::LineReader::Next::line) return false;
    auto header = sem::read_header(count_line, file_.line());
    if (!header) return false;
    header_ = *header;
    find_pending();
    return true;
}

void Reader::find_pending() {
    have_pending_ = false;
    for (;;) {
        switch (file_.next()) {
        case text::LineReader::Next::end:
            return;
        case text::LineReader::Next::long_line:
            pending_.clear();
            pending_long_line_ = file_.line_number();
            have_pending_ = true;
            return;
        case text::LineReader::Next::line:
            if (blank_line(file_.line())) continue;
            pending_ = file_.line();
            pending_long_line_ = 0;
            have_pending_ = true;
            return;
        }
    }
}

Reader::Next Reader::next() {
    if (!have_pending_) return Next::end;
    ++records_begun_;
    lines_[0] = pending_;
    long_line_number_ = pending_long_line_;
    line_count_ = 1;
    while (line_count_ < record_line_count) {
        text::LineReader::Next got = file_.next();
        if (got == text::LineReader::Next::end) break;
        if (got == text::LineReader::Next::line && blank_line(file_.line())) break;
        if (got == text::LineReader::Next::long_line) {
            if (long_line_number_ == 0) long_line_number_ = file_.line_number();
            lines_[line_count_].clear();
        } else {
            lines_[line_count_] = file_.line();
        }
        ++line_count_;
    }
    for (std::size_t k = line_count_; k < record_line_count; ++k) lines_[k].clear();
    find_pending();
    return line_count_ == record_line_count ? Next::record : Next::cut_short;
}

std::array<std::string_view, record_line_count> Reader::lines() const {
    std::array<std::string_view, record_line_count> views;
    for (std::size_t k = 0; k < record_line_count; ++k) views[k] = lines_[k];
    return views;
}

} // namespace sem
