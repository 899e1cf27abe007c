// The public catalogue's CSV form: a header row of the field names, then
// one row for each satellite; CR LF line ends.
#include "omm/fields.h"

namespace omm {
namespace {

// A field that holds a comma, a quote or a line end goes in quotes, its
// quotes doubled.
void append_cell(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string csv_text(const std::vector<tle::ElementSet>& sets) {
    std::string out;
    bool first = true;
    for (const Field& f : catalogue_fields(tle::ElementSet{})) {
        if (!first) out += ',';
        out += f.name;
        first = false;
    }
    out += "\r\n";
    for (const tle::ElementSet& set : sets) {
        first = true;
        for (const Field& f : catalogue_fields(set)) {
            if (!first) out += ',';
            append_cell(out, f.text);
            first = false;
        }
        out += "\r\n";
    }
    return out;
}

} // namespace omm
