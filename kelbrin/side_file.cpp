#include "kelbrin/side_file.h"

#include "console/console.h"

namespace kelbrin {

bool open_side_file(yuma::LineReader& file, const std::string& name) {
    switch (file.open_regular(name)) {
    case yuma::LineReader::RegularOpen::opened:
        return true;
    case yuma::LineReader::RegularOpen::cannot_open:
        return false;
    case yuma::LineReader::RegularOpen::not_regular:
        break;
    }
    console::set_text_colour(console::yellow);
    console::console_printf("%s is not a regular file: it is ignored\r\n", name.c_str());
    console::set_text_colour(console::light_cyan);
    return false;
}

} // namespace kelbrin
