#include "yuma/scanner.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace yuma {
namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// fold over a whole text, eight bytes at a time: in each byte below 0x80,
// adding 0x80 - 'a' sets the top bit from 'a' on and adding 0x80 - 'z' - 1
// from past 'z' on; the bytes between have their 0x20 bit cleared.
void fold_into(std::string& out, std::string_view text) {
    out.resize(text.size());
    constexpr std::uint64_t ones = 0x0101010101010101u;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        std::uint64_t low7 = x & (0x7F * ones);
        std::uint64_t from_a = low7 + (0x80 - 'a') * ones;
        std::uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;
        std::uint64_t lower = from_a & ~past_z & ~x & (0x80 * ones);
        x ^= lower >> 2;
        std::memcpy(out.data() + i, &x, 8);
    }
    for (; i < text.size(); ++i) out[i] = fold(text[i]);
}

} // namespace

bool holds_id(std::string_view line) {
    const char* data = line.data();
    std::size_t from = 2;
    while (from < line.size()) {
        auto* colon = static_cast<const char*>(std::memchr(data + from, ':', line.size() - from));
        if (colon == nullptr) return false;
        if (fold(colon[-2]) == 'I' && fold(colon[-1]) == 'D') return true;
        from = static_cast<std::size_t>(colon - data) + 1;
    }
    return false;
}

bool RecordScanner::next_record() {
    text_.clear();
    lines_.clear();
    long_line_number_ = 0;
    current_ = 0;
    value_start_ = 0;
    if (!have_pending_) {
        for (;;) {
            text::LineReader::Next next = file_.next();
            if (next == text::LineReader::Next::end) return false;
            if (next == text::LineReader::Next::line && holds_id(file_.line())) break;
        }
        pending_.assign(file_.line());
    }
    have_pending_ = false;
    any_record_ = true;
    ends_file_ = false;
    auto add_line = [this](std::string_view line) {
        if (text_.size() + line.size() >= record_text_limit) return;
        lines_.push_back(Span{text_.size(), line.size()});
        text_ += line;
        text_ += '\n';
    };
    add_line(pending_);
    for (;;) {
        text::LineReader::Next next = file_.next();
        if (next == text::LineReader::Next::end) {
            ends_file_ = true;
            break;
        }
        if (next == text::LineReader::Next::long_line) {
            if (long_line_number_ == 0) long_line_number_ = file_.line_number();
            continue;
        }
        std::string_view line = file_.line();
        if (holds_id(line)) {
            pending_.assign(line);
            have_pending_ = true;
            break;
        }
        add_line(line);
    }
    fold_into(folded_, text_);
    holds_nul_ = std::memchr(text_.data(), '\0', text_.size()) != nullptr;
    return true;
}

std::string_view RecordScanner::line_at(std::size_t index) const {
    return std::string_view(text_).substr(lines_[index].start, lines_[index].size);
}

// The record is searched as one text: a keyword holds no line feed, so a
// match never spans two lines.
std::optional<std::pair<std::size_t, std::size_t>> RecordScanner::locate(std::string_view keyword,
                                                                         std::size_t from) const {
    if (from >= lines_.size() || keyword.empty() || keyword.size() > folded_.size()) return std::nullopt;
    char folded_keyword[64];
    if (keyword.size() > sizeof folded_keyword) return std::nullopt;
    for (std::size_t i = 0; i < keyword.size(); ++i) folded_keyword[i] = fold(keyword[i]);
    // Candidates by their first character (memchr), then compared in place.
    const char* text = folded_.data();
    const char* last = text + folded_.size() - keyword.size();
    const char* at = nullptr;
    for (const char* p = text + lines_[from].start; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, folded_keyword[0], static_cast<std::size_t>(last - p) + 1));
        if (p == nullptr) break;
        std::size_t k = 1;
        while (k < keyword.size() && p[k] == folded_keyword[k]) ++k;
        if (k == keyword.size()) {
            at = p;
            break;
        }
    }
    if (at == nullptr) return std::nullopt;
    auto position = static_cast<std::size_t>(at - text);
    std::size_t index = from;
    while (lines_[index].start + lines_[index].size < position) ++index;
    return std::pair{index, position - lines_[index].start};
}

ScanResult RecordScanner::find_keyword(std::string_view keyword) {
    auto found = locate(keyword, current_);
    if (!found) return ScanResult::not_in_record;
    current_ = found->first;
    std::string_view line = line_at(current_);
    auto colon = line.find(':', found->second);
    if (colon == std::string_view::npos) return ScanResult::missing_colon;
    value_start_ = colon + 1;
    return ScanResult::found;
}

bool RecordScanner::holds_keyword(std::string_view keyword) const { return locate(keyword, current_).has_value(); }

std::optional<std::string> RecordScanner::find_keyword_before(std::string_view keyword,
                                                              std::string_view bound) const {
    auto found = locate(keyword, current_);
    if (!found) return std::nullopt;
    // A bound on the keyword's line or before it comes first.
    auto stop = locate(bound, current_);
    if (stop && stop->first <= found->first) return std::nullopt;
    std::string_view line = line_at(found->first);
    auto colon = line.find(':', found->second);
    if (colon == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(colon + 1));
}

std::string_view RecordScanner::current_line() const {
    return lines_.empty() ? std::string_view() : line_at(current_);
}

std::string_view RecordScanner::value_text() const { return current_line().substr(value_start_); }

} // namespace yuma
