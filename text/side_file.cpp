#include "text/side_file.h"

#include "console/console.h"

namespace text {

bool open_side_file(LineReader& file, const std::string& name) {
    switch (file.open_regular(name)) {
    case LineReader::RegularOpen::opened:
        return true;
    case LineReader::RegularOpen::cannot_open:
        return false;
    case LineReader::RegularOpen::not_regular:
        break;
    }
    console::set_text_colour(console::yellow);
    console::console_printf("%s is not a regular file: it is ignored\r\n", name.c_str());
    console::set_text_colour(console::light_cyan);
    return false;
}

} // namespace text
