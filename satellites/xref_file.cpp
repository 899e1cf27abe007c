#include "satellites/xref_file.h"

#include "text/side_file.h"
#include "text/line_reader.h"
#include "text/number_text.h"
#include "tle/catalogue_number.h"

#include <string_view>

namespace satellites {
namespace {

constexpr std::size_t used_columns = 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// False when the line starts with a PRN 1..39 but is not of the form.
bool take_line(XrefTable& table, std::string_view line) {
    if (line.size() > used_columns) line = line.substr(0, used_columns);
    std::int64_t prn = text::read_integer(line);
    if (prn < 1 || prn >= static_cast<std::int64_t>(table.size())) return true;
    SatelliteXref& entry = table[static_cast<std::size_t>(prn)];
    entry = SatelliteXref{};
    if (line.size() < used_columns || !designator_well_formed(line.substr(2))) return false;
    entry.catalogue_number = static_cast<std::int32_t>(tle::read_catalogue_number(line.substr(3, 5)).value_or(0));
    if (entry.catalogue_number != 0) entry.designator_text = std::string(line.substr(2));
    return true;
}

} // namespace

bool designator_well_formed(std::string_view t) {
    if (t.size() != 14 || t[0] != ' ' || t[7] != ' ') return false;
    if (!is_digit(t[1]) && !tle::is_alpha5_letter(t[1])) return false;
    for (std::size_t i : {2, 3, 4, 5, 8, 9, 10, 11, 12})
        if (!is_digit(t[i])) return false;
    return (t[6] == 'U' || t[6] == 'C' || t[6] == 'S') && (is_letter(t[13]) || t[13] == ' ');
}

std::vector<long> read_xref_file(XrefTable& table, const std::string& name, int* read_error, std::string* note) {
    table.fill(SatelliteXref{});
    std::vector<long> malformed;
    text::LineReader file;
    if (!text::open_side_file(file, name, note)) return malformed;
    for (;;) {
        text::LineReader::Next next = file.next();
        if (next == text::LineReader::Next::end) break;
        if (next == text::LineReader::Next::line && !take_line(table, file.line()))
            malformed.push_back(file.line_number());
    }
    if (read_error != nullptr) *read_error = file.error_number();
    return malformed;
}

std::string malformed_xref_line(long line_number) {
    return "KELBRIN.XRF line " + std::to_string(line_number) +
           " is not of the form \"05 12345U 99001A\": its PRN gets no entry";
}

const SatelliteXref* find_xref(const XrefTable& table, int prn) {
    if (prn < 1 || prn >= static_cast<int>(table.size())) return nullptr;
    const SatelliteXref& entry = table[static_cast<std::size_t>(prn)];
    return entry.catalogue_number != 0 ? &entry : nullptr;
}

} // namespace satellites
