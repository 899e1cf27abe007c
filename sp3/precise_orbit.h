// Precise orbit files (SP3-a, -b, -c, -d; plain or gzip-compressed): the
// analysis centres' after-the-fact Earth-fixed positions of every system's
// satellites, turned into one record per satellite and epoch on the GPS
// time scale. Velocity and correlation lines are passed over.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace text { class LineReader; }

namespace sp3 {

struct PrecisePosition {
    char system = 'G';                 // G GPS, R GLONASS, E Galileo, C BeiDou, J QZSS, ...
    int prn = 0;                       // as the file numbers it (J01 is 1)
    double gps_seconds = 0;            // since 1980-01-06 00:00:00 GPS
    std::array<double, 3> ecef_km{};   // centre of mass, the file's Earth-fixed frame
    std::optional<double> clock_us;    // none where the file writes 999999.999999
};

struct PreciseOrbitFile {
    char version = 'c';                // 'a', 'b', 'c' or 'd'
    std::string time_system;           // "GPS" (SP3-a and -b name none: GPS), "GAL", "BDT", ...
    int epochs = 0;                    // epoch lines read
    int positions_without_value = 0;   // "P" lines with a 0.000000 coordinate, left out
    std::vector<PrecisePosition> positions;  // in the order of the file
};

// The positions of a file's lines, or the reason the file is refused
// ("line 23: ..."): a first line that is no SP3 header, a time system that
// cannot be put on the GPS scale (UTC, GLONASS time), an epoch or position
// line whose fields are no numbers, a position before the first epoch.
std::variant<PreciseOrbitFile, std::string> parse_precise_orbit(const std::vector<std::string>& lines);

// The head of a text (its first lines) is an SP3 file's: "#a" to "#d" and
// "P" or "V" opening the first line, "##" the second.
bool looks_like_precise_orbit(std::string_view head);

// The same for the lines of an opened reader (compressed text already
// decompressed by it); the reason names the file.
std::variant<PreciseOrbitFile, std::string> read_precise_orbit(text::LineReader& reader, const std::string& name);

// The same for a file, plain or gzip-compressed; the reason names the file.
std::variant<PreciseOrbitFile, std::string> read_precise_orbit_file(const std::string& path);

} // namespace sp3
