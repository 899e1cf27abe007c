// The console's texts as a log: when standard output is not a terminal,
// every text is gathered into whole lines, and each line goes to one of two
// channels, standard output or (for a failure text) standard error.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

enum class LogChannel { output, failure };

// The line being gathered. A fixed buffer, so that a signal handler may
// write out what it holds; a line longer than the buffer is handed on in
// pieces.
class LogLine {
public:
    static constexpr std::size_t capacity = 8192;

    // Text written at the cursor: "\n" ends the line, "\r" and the bell are
    // dropped (a log has no columns and no sound), other characters join
    // the line. A failure text that puts a visible character into the line
    // makes the whole line a failure line. `finished` is called with each
    // line that ends and holds a visible character, without its line feed,
    // and with its channel; a line of blanks is dropped.
    template <typename Finished>
    void add(std::string_view text, bool failure, Finished&& finished) {
        for (char c : text) {
            if (c == '\n') {
                end(finished);
            } else if (c != '\r' && c != '\a') {
                if (length_ == capacity) end(finished);
                buffer_[length_++] = c;
                if (c != ' ' && c != '\t') {
                    visible_ = true;
                    if (failure) failure_ = true;
                }
            }
        }
    }

    // Ends the line (a move to another row, a cleared screen, the end of
    // the run).
    template <typename Finished>
    void end(Finished&& finished) {
        if (visible_) finished(std::string_view(buffer_, length_), failure_ ? LogChannel::failure : LogChannel::output);
        length_ = 0;
        visible_ = false;
        failure_ = false;
    }

    bool holds_text() const { return visible_; }

private:
    char buffer_[capacity] = {};
    std::size_t length_ = 0;
    bool visible_ = false;
    bool failure_ = false;
};

} // namespace console
