#include "kelbrin/side_file.h"

#include "console/console.h"

namespace kelbrin {

bool open_side_file(text::LineReader& file, const std::string& name) {
    switch (file.open_regular(name)) {
    case text::LineReader::RegularOpen::opened:
        return true;
    case text::LineReader::RegularOpen::cannot_open:
        return false;
    case text::LineReader::RegularOpen::not_regular:
        break;
    }
    console::set_text_colour(console::yellow);
    console::console_printf("%s is not a regular file: it is ignored\r\n", name.c_str());
    console::set_text_colour(console::light_cyan);
    return false;
}

} // namespace kelbrin
