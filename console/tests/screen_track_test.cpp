#include "console/screen_track.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace console;

std::string fresh_line(const ScreenTrack& track) {
    char out[32];
    return std::string(out, fresh_line_sequence(track, out));
}

TEST(ScreenTrack, FreshLineGoesBelowTheLowestText) {
    ScreenTrack t;
    track_clear_screen(t);
    EXPECT_EQ(fresh_line(t), "");  // nothing written: the cursor stands on row 1, column 1

    track_text(t, "title\r\n\nbanner");  // a line feed keeps the column; "\r" returns
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(t.column, 7);
    EXPECT_EQ(fresh_line(t), "\033[4;1H");

    track_move(t, 1, 2);  // the cursor moved back up over text: still below the lowest
    EXPECT_EQ(fresh_line(t), "\033[4;1H");

    track_move(t, 1, 14);  // the cursor far below the text (dostrup's last move)
    EXPECT_EQ(fresh_line(t), "\033[4;1H");

    track_text(t, "\r\n");
    track_move(t, 1, 4);
    EXPECT_EQ(fresh_line(t), "");
}

TEST(ScreenTrack, WrapAndScroll) {
    ScreenTrack t;
    t.width = 10;
    t.height = 3;
    track_clear_screen(t);
    track_text(t, std::string(10, 'x'));  // a full row: the wrap is still pending
    EXPECT_EQ(t.row, 1);
    EXPECT_EQ(fresh_line(t), "\033[2;1H");
    track_text(t, "y");  // wraps onto row 2
    EXPECT_EQ(t.row, 2);
    EXPECT_EQ(t.column, 2);
    track_text(t, "\r\nz\r\nlast");  // row 3 is the bottom; the next line feed would scroll
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(fresh_line(t), "\033[3;1H\033D");
    track_text(t, "\r\n");  // scrolled: the text moved up, the cursor stays at the bottom
    EXPECT_EQ(t.lowest_text_row, 2);
    EXPECT_EQ(fresh_line(t), "");
    track_text(t, "\t");
    EXPECT_EQ(t.column, 9);
}

TEST(ScreenTrack, RowsUnknownBeforeAClear) {
    ScreenTrack t;
    EXPECT_EQ(fresh_line(t), "");
    track_text(t, "Error in defining TZ !!!");
    EXPECT_EQ(fresh_line(t), "\r\n");
}

} // namespace
