#include "kelbrin/show.h"

#include "console/console.h"

namespace kelbrin {

void show(const report::Report& report) {
    using Kind = report::Piece::Kind;
    for (const report::Piece& piece : report.pieces()) {
        switch (piece.kind) {
        case Kind::colour: console::set_text_colour(piece.colour); break;
        case Kind::bell: console::bell(); break;
        case Kind::console_text: console::console_write(piece.text); break;
        case Kind::output_text: console::output_write(piece.text); break;
        }
    }
}

} // namespace kelbrin
