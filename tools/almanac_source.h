// The almanac the simulated receiver holds, read from a YUMA almanac file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace oncore {

// One satellite's almanac in the units of a YUMA file.
struct SatelliteAlmanac {
    int prn = 0;
    int health = 0;
    double eccentricity = 0;
    double toa = 0;                      // s
    double inclination = 0;              // rad
    double rate_of_right_ascension = 0;  // rad/s
    double sqrt_a = 0;                   // m^1/2
    double right_ascension = 0;          // rad
    double argument_of_perigee = 0;      // rad
    double mean_anomaly = 0;             // rad
    double af0 = 0;                      // s
    double af1 = 0;                      // s/s
    int week = 0;
};

// The records of a YUMA file, in file order. Lines are "label: value"; a
// record ends with its "week:" line. Empty when the file cannot be read.
std::optional<std::vector<SatelliteAlmanac>> read_yuma_file(const std::string& path);
std::vector<SatelliteAlmanac> parse_yuma_text(const std::string& text);

} // namespace oncore
