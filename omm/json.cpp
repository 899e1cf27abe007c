// The JSON form: an array of objects with the catalogue's fields, numbers
// as JSON numbers.
#include "omm/fields.h"
#include "text/json_text.h"

#include <cstdio>

namespace omm {

std::string json_text(const std::vector<tle::ElementSet>& sets) {
    std::string out = "[";
    for (std::size_t i = 0; i < sets.size(); ++i) {
        out += i == 0 ? "\n  {" : ",\n  {";
        bool first = true;
        for (const Field& f : catalogue_fields(sets[i])) {
            out += first ? "\n    " : ",\n    ";
            text::append_json_string(out, f.name);
            out += ": ";
            if (f.is_text) text::append_json_string(out, f.text);
            else out += f.text;
            first = false;
        }
        out += "\n  }";
    }
    out += sets.empty() ? "]\n" : "\n]\n";
    return out;
}

} // namespace omm
