// The form of a file by its name, and the file of that form.
#include "omm/writers.h"

#include <algorithm>
#include <cctype>

namespace omm {
namespace {

bool ends_with_any_case(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

} // namespace

Form form_of_file_name(std::string_view name) {
    if (ends_with_any_case(name, ".xml")) return Form::xml;
    if (ends_with_any_case(name, ".csv")) return Form::csv;
    if (ends_with_any_case(name, ".json")) return Form::json;
    return Form::kvn;
}

std::string file_text(Form form, const std::vector<tle::ElementSet>& sets, const Origin& origin) {
    switch (form) {
    case Form::xml: return xml_text(sets, origin);
    case Form::csv: return csv_text(sets);
    case Form::json: return json_text(sets);
    case Form::kvn: break;
    }
    return kvn_text(sets, origin);
}

} // namespace omm
