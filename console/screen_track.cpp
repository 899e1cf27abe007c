#include "console/screen_track.h"

#include <algorithm>

namespace console {
namespace {

void down_one_row(ScreenTrack& t) {
    if (t.row < t.height) {
        ++t.row;
    } else if (t.lowest_text_row > 0) {
        --t.lowest_text_row;  // the screen scrolls up under the cursor
    }
}

std::size_t append(char* out, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), out + at);
    return at + text.size();
}

std::size_t append_number(char* out, std::size_t at, int value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    while (n > 0) out[at++] = digits[--n];
    return at;
}

} // namespace

void track_text(ScreenTrack& t, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\n': down_one_row(t); break;
        case '\r': t.column = 1; break;
        case '\a': break;
        case '\t': t.column = std::min(t.width, (t.column - 1) / 8 * 8 + 9); break;
        default:
            if (t.column > t.width) {
                t.column = 1;
                down_one_row(t);
            }
            ++t.column;
            t.lowest_text_row = std::max(t.lowest_text_row, t.row);
        }
    }
}

void track_clear_screen(ScreenTrack& t) {
    t.rows_known = true;
    t.row = 1;
    t.column = 1;
    t.lowest_text_row = 0;
}

void track_move(ScreenTrack& t, int column, int row) {
    t.row = std::clamp(row, 1, t.height);
    t.column = std::clamp(column, 1, t.width);
}

std::size_t fresh_line_sequence(const ScreenTrack& t, char* out) {
    if (!t.rows_known) return t.column == 1 ? 0 : append(out, 0, "\r\n");
    int target = t.lowest_text_row + 1;
    if (target == t.row && t.column == 1) return 0;
    std::size_t n = append(out, 0, "\033[");
    n = append_number(out, n, std::min(target, t.height));
    n = append(out, n, ";1H");
    if (target > t.height) n = append(out, n, "\033D");  // the bottom row holds text: scroll
    return n;
}

} // namespace console
