// Precise orbit files (SP3-a, -b, -c, -d; plain or gzip-compressed): the
// analysis centres' after-the-fact Earth-fixed positions of every system's
// satellites, turned into one record per satellite and epoch on the GPS
// time scale. Velocity and correlation lines are passed over.
#pragma once

#include "gnss/navigation_data.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace text { class LineReader; }

namespace sp3 {

// What an SP3 file held: its positions, as the navigation data every reader
// hands on, and what is SP3's own.
struct PreciseOrbitFile : gnss::NavigationData {
    char version = 'c';                // 'a', 'b', 'c' or 'd'
    std::string time_system;           // "GPS" (SP3-a and -b name none: GPS), "GAL", "BDT", ...
    int epochs = 0;                    // epoch lines read
    // "P" lines with a coordinate of no value (0.000000 or 999999.999999), left out.
    int positions_without_value = 0;
    // The positions are in the order of the file (each satellite's newest
    // span only, when the reader was given one).
    // Of the first and the last position of value in the file.
    std::optional<double> first_position_gps_seconds, last_position_gps_seconds;
    // The header's counts of epochs and satellites against the body's:
    // "the header announces 96 epochs, the file holds 95"; empty when they agree.
    std::string header_disagrees;
    // The line inside which the file ends, cut short without its EOF line
    // (from a reader only: its last line had no line feed).
    std::optional<std::size_t> cut_at_line;
};

// The positions of a file's lines, or the reason the file is refused
// ("line 23: ..."): a first line that is no SP3 header, a time system that
// cannot be put on the GPS scale (UTC, GLONASS time), an epoch or position
// line whose fields are no numbers, a position before the first epoch.
// Given newest_span_s, each satellite keeps only its positions within that
// span of its newest, so that a file of any length takes little memory.
std::variant<PreciseOrbitFile, std::string> parse_precise_orbit(const std::vector<std::string>& lines,
                                                                std::optional<double> newest_span_s = std::nullopt);

// The head of a text (its first lines) is an SP3 file's: "#a" to "#d" and
// "P" or "V" opening the first line, "##" the second.
bool looks_like_precise_orbit(std::string_view head);

// The same for the lines of an opened reader (compressed text already
// decompressed by it), read one at a time; the reason names the file. A
// last line without its line feed and no EOF line before it is a cut: the
// file is read up to it and cut_at_line names it.
std::variant<PreciseOrbitFile, std::string> read_precise_orbit(text::LineReader& reader, const std::string& name,
                                                               std::optional<double> newest_span_s = std::nullopt);

// The same for a file, plain or gzip-compressed; the reason names the file.
std::variant<PreciseOrbitFile, std::string> read_precise_orbit_file(const std::string& path,
                                                                    std::optional<double> newest_span_s = std::nullopt);

} // namespace sp3
