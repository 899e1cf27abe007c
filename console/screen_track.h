// Where the console's texts stand, followed from what the programs write, so
// that every exit can leave the cursor at the start of a fresh line below the
// last text, and a log without a terminal can end its lines where the screen
// would have moved to another row.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

struct ScreenTrack {
    int width = 80;
    int height = 25;
    bool rows_known = false;  // false until the screen is cleared: the rows of the shell's text are unknown
    int row = 1;              // 1-based
    int column = 1;           // 1-based; width + 1 after a full row (the wrap is still pending)
    int lowest_text_row = 0;  // lowest row that holds text since the clear; 0: none
};

// Text written at the cursor: "\n" moves down one row in the same column
// (scrolling at the bottom), "\r" goes to column 1, a tab to the next
// multiple of 8, the bell does not move; other characters take a column and
// wrap at the right edge.
void track_text(ScreenTrack& track, std::string_view text);
void track_clear_screen(ScreenTrack& track);
void track_move(ScreenTrack& track, int column, int row);

// The control sequence that puts the cursor at column 1 of the row below the
// last text, scrolling when that is the bottom row. Written into `out`
// (at least 32 bytes), without allocating, so that a signal handler may use
// it; returns its length. Empty when the cursor already stands there.
std::size_t fresh_line_sequence(const ScreenTrack& track, char* out);

} // namespace console
