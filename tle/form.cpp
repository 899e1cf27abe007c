#include "tle/form.h"

#include "text/number_text.h"
#include "tle/catalogue_number.h"
#include "tle/checksum.h"

#include <algorithm>
#include <array>

namespace tle {
namespace {

// Column by column: 'n' a digit, 's' a blank or '-' (a sign), 'e' '-' or '+'
// (an exponent's sign), 'a' a digit or an Alpha-5 letter (the lead
// of a catalogue number), 'b' a digit or a blank (the left part of a
// right-aligned number), 'c' the classification U, C or S, 'x' a digit, a
// letter or a blank (the international designator), 'k' the checksum digit;
// every other character stands for itself.
constexpr std::string_view line1_form = "1 annnnc xxxxxxxx nnnnn.nnnnnnnn s.nnnnnnnn snnnnnen snnnnnen n bnnnk";
constexpr std::string_view line2_form = "2 annnn bbn.nnnn bbn.nnnn nnnnnnn bbn.nnnn bbn.nnnn bn.nnnnnnnnbnnnnk";
static_assert(line1_form.size() == 69 && line2_form.size() == 69);

// For each column but the last, the bytes the form accepts there.
using ColumnTable = std::array<std::array<bool, 256>, 68>;

constexpr ColumnTable table_of(std::string_view form) {
    ColumnTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto& ok = table[i];
        auto allow_range = [&ok](char low, char high) {
            for (int c = low; c <= high; ++c) ok[static_cast<std::size_t>(c)] = true;
        };
        switch (form[i]) {
        case 'n': allow_range('0', '9'); break;
        case 'a':
            allow_range('0', '9');
            for (char c : alpha5_letters) ok[static_cast<unsigned char>(c)] = true;
            break;
        case 'b': allow_range('0', '9'); ok[' '] = true; break;
        case 's': ok[' '] = ok['-'] = true; break;
        case 'e': ok['-'] = ok['+'] = true; break;
        case 'c': ok['U'] = ok['C'] = ok['S'] = true; break;
        case 'x': allow_range('0', '9'); allow_range('A', 'Z'); allow_range('a', 'z'); ok[' '] = true; break;
        default: ok[static_cast<unsigned char>(form[i])] = true;
        }
    }
    return table;
}

constexpr ColumnTable line1_table = table_of(line1_form);
constexpr ColumnTable line2_table = table_of(line2_form);

// The first 68 columns by the table, the last is the checksum.
bool fits_form(std::string_view line, const ColumnTable& table) {
    if (line.size() != table.size() + 1) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    bool all = true;
    unsigned sum = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        all &= table[i][bytes[i]];
        sum += checksum_weights[bytes[i]];
    }
    return all && line.back() == static_cast<char>('0' + sum % 10);
}

// The fields of each line by their first column (1-based, as element set
// layouts count them); a blank between two fields belongs to the field
// before it, since a value too wide for its field runs on into it.
struct FieldStart { std::size_t column; const char* name; };
constexpr FieldStart line1_fields[] = {
    {1, "line number"},  {3, "catalogue number"}, {8, "classification"}, {10, "international designator"},
    {19, "epoch year"},  {21, "epoch day"},        {34, "first derivative of mean motion"},
    {45, "second derivative of mean motion"}, {54, "drag term"}, {63, "ephemeris type"},
    {65, "element set number"}, {69, "checksum"},
};
constexpr FieldStart line2_fields[] = {
    {1, "line number"}, {3, "catalogue number"}, {9, "inclination"}, {18, "right ascension"},
    {27, "eccentricity"}, {35, "argument of perigee"}, {44, "mean anomaly"}, {53, "mean motion"},
    {65, "revolution number"}, {69, "checksum"},
};

template <std::size_t n>
const char* field_at(const FieldStart (&fields)[n], std::size_t column) {
    const char* name = fields[0].name;
    for (const FieldStart& field : fields)
        if (field.column <= column) name = field.name;
    return name;
}

// The field of the first column that breaks the form, else the length or
// the checksum; none for a line that fits.
template <std::size_t n>
std::optional<std::string> fault_in(std::string_view line, const ColumnTable& table, const FieldStart (&fields)[n]) {
    if (fits_form(line, table)) return std::nullopt;
    std::size_t compared = std::min(line.size(), table.size());
    for (std::size_t i = 0; i < compared; ++i)
        if (!table[i][static_cast<unsigned char>(line[i])])
            return text::format_text("%s (column %zu)", field_at(fields, i + 1), i + 1);
    if (line.size() != table.size() + 1) return text::format_text("length (%zu columns, not 69)", line.size());
    return std::string(field_at(fields, table.size() + 1));
}

} // namespace

bool element_line_valid(std::string_view line) {
    if (line.empty()) return false;
    return fits_form(line, line[0] == '1' ? line1_table : line2_table);
}

std::optional<std::string> three_lines_fault(std::string_view lines) {
    std::size_t first = lines.find('\n');
    std::size_t second = first == std::string_view::npos ? first : lines.find('\n', first + 1);
    std::size_t third = second == std::string_view::npos ? second : lines.find('\n', second + 1);
    if (third == std::string_view::npos || third + 1 != lines.size()) return "not three lines";
    std::string_view line1 = lines.substr(first + 1, second - first - 1);
    std::string_view line2 = lines.substr(second + 1, third - second - 1);
    if (auto fault = fault_in(line1, line1_table, line1_fields)) return "line 1, " + *fault;
    if (auto fault = fault_in(line2, line2_table, line2_fields)) return "line 2, " + *fault;
    return std::nullopt;
}

} // namespace tle
