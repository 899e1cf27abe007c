// The JSON form: an array of objects with the catalogue's fields, numbers
// as JSON numbers.
#include "omm/fields.h"

#include <cstdio>

namespace omm {
namespace {

void append_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

std::string json_text(const std::vector<tle::ElementSet>& sets) {
    std::string out = "[";
    for (std::size_t i = 0; i < sets.size(); ++i) {
        out += i == 0 ? "\n  {" : ",\n  {";
        bool first = true;
        for (const Field& f : catalogue_fields(sets[i])) {
            out += first ? "\n    " : ",\n    ";
            append_string(out, f.name);
            out += ": ";
            if (f.is_text) append_string(out, f.text);
            else out += f.text;
            first = false;
        }
        out += "\n  }";
    }
    out += sets.empty() ? "]\n" : "\n]\n";
    return out;
}

} // namespace omm
