/*
 * Each builder appends one Piece and returns the report itself, so calls chain and the pieces keep
 * the order in which they were called.
 */
#include "report/report.h"

#include <utility>

namespace report {

Report& Report::colour(int c) {
    pieces_.push_back({Piece::Kind::colour, c, {}});
    return *this;
}

Report& Report::bell() {
    pieces_.push_back({Piece::Kind::bell, 0, {}});
    return *this;
}

Report& Report::text(std::string text) {
    pieces_.push_back({Piece::Kind::console_text, 0, std::move(text)});
    return *this;
}

Report& Report::output(std::string text) {
    pieces_.push_back({Piece::Kind::output_text, 0, std::move(text)});
    return *this;
}

// The other report's pieces are copied after this one's, in their own order.
Report& Report::append(const Report& other) {
    pieces_.insert(pieces_.end(), other.pieces_.begin(), other.pieces_.end());
    return *this;
}

// Colour and bell pieces are skipped, and output text is taken as stored, without "\n" becoming
// "\r\n".
std::string Report::joined_text() const {
    std::string joined;
    for (const Piece& p : pieces_)
        if (p.kind == Piece::Kind::console_text || p.kind == Piece::Kind::output_text) joined += p.text;
    return joined;
}

} // namespace report
