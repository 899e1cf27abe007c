#include "text/side_file.h"

namespace text {

bool open_side_file(LineReader& file, const std::string& name, std::string* note) {
    switch (file.open_regular(name)) {
    case LineReader::RegularOpen::opened:
        return true;
    case LineReader::RegularOpen::cannot_open:
        return false;
    case LineReader::RegularOpen::not_regular:
        break;
    }
    if (note != nullptr) *note = name + " is not a regular file: it is ignored";
    return false;
}

} // namespace text
