#include "kelbrin/tle_writer.h"

#include "yuma/number_text.h"

#include <algorithm>

namespace kelbrin {

void append_tle_checksum(std::string& line) {
    int sum = 0;
    std::size_t counted = std::min<std::size_t>(line.size(), 68);
    for (std::size_t i = 0; i < counted; ++i) {
        char c = line[i];
        if (c >= '1' && c <= '9') sum += c - '0';
        else if (c == '-') sum += 1;
    }
    line += static_cast<char>('0' + sum % 10);
    line += '\n';
}

std::string element_set_lines(const ElementSet& s, const XrefTable& xref_table) {
    const SatelliteXref* entry = find_xref(xref_table, s.prn);
    int epoch_year = static_cast<int>(s.epoch_year);

    std::string line1 = entry
        ? yuma::format_text("1%s   %02d%012.8f  .00000000  00000-0  00000-0 0  000",
                            entry->designator_text.c_str(), epoch_year, s.epoch_day)
        : yuma::format_text("1 %05dU 00  0  0 %02d%012.8f  .00000000  00000-0  00000-0 0  000",
                            s.prn, epoch_year, s.epoch_day);
    append_tle_checksum(line1);

    long catalogue_number = entry ? entry->catalogue_number : s.prn;
    std::string line2 = yuma::format_text("2 %05ld% 9.4f% 9.4f %07.0f% 9.4f% 9.4f %11.8f 0000", catalogue_number,
                                          s.inclination, s.right_ascension, s.eccentricity_e7,
                                          s.argument_of_perigee, s.mean_anomaly, s.mean_motion);
    append_tle_checksum(line2);

    return yuma::format_text("GPS PRN=%02d\n", s.prn) + line1 + line2;
}

void write_element_set(yuma::DosTextWriter& output, const ElementSet& set, const XrefTable& xref_table) {
    output.write(element_set_lines(set, xref_table));
}

} // namespace kelbrin
