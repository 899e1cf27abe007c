// A report as a program shows it, composed below the programs as a value:
// the colour changes, bells and texts in the order they are shown, each
// text on its channel. The program replays it on the console; nothing in
// this folder prints.
#pragma once

#include <string>
#include <vector>

namespace report {

// The text-mode colours the reports use, by the console's colour numbers.
enum Colour : int { green = 2, red = 4, magenta = 5, dark_grey = 8, light_cyan = 11, yellow = 14, white = 15 };

struct Piece {
    enum class Kind {
        colour,       // the colour of what follows
        bell,         // the console's bell
        console_text, // text at the cursor, in the colour in use
        output_text,  // text on standard output, each "\n" shown as "\r\n"
    };
    Kind kind;
    int colour = 0;
    std::string text;
};

class Report {
public:
    Report& colour(int c);
    Report& bell();
    Report& text(std::string text);
    Report& output(std::string text);
    Report& append(const Report& other);

    const std::vector<Piece>& pieces() const { return pieces_; }
    bool empty() const { return pieces_.empty(); }
    // The texts of both channels, in order, without colours or bells: what
    // a reader of the screen reads.
    std::string joined_text() const;

private:
    std::vector<Piece> pieces_;
};

} // namespace report
