#include "kelbrin/xref_file.h"

#include "yuma/dos_text.h"
#include "yuma/number_text.h"
#include "yuma/scanner.h"

#include <string_view>

namespace kelbrin {
namespace {

constexpr std::size_t used_columns = 16;

void take_line(XrefTable& table, std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (line.size() > used_columns) line = line.substr(0, used_columns);
    if (line.size() < used_columns) return;
    std::int64_t prn = yuma::read_integer(line);
    if (prn < 1 || prn >= static_cast<std::int64_t>(table.size())) return;
    SatelliteXref& entry = table[static_cast<std::size_t>(prn)];
    entry.catalogue_number = static_cast<std::int32_t>(static_cast<std::uint32_t>(yuma::read_integer(line.substr(2))));
    entry.designator_text = std::string(line.substr(2));
}

} // namespace

void read_xref_file(XrefTable& table, const std::string& name) {
    table.fill(SatelliteXref{});
    yuma::DosTextReader file;
    if (!file.open(name)) return;
    std::string line;
    while (file.read_line(line, yuma::scanner_line_limit)) take_line(table, line);
}

const SatelliteXref* find_xref(const XrefTable& table, int prn) {
    if (prn < 1 || prn >= static_cast<int>(table.size())) return nullptr;
    const SatelliteXref& entry = table[static_cast<std::size_t>(prn)];
    return entry.catalogue_number != 0 ? &entry : nullptr;
}

} // namespace kelbrin
