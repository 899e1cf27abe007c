// One satellite's YUMA almanac record, and the lines in which the two
// producers write it.
#pragma once

#include <cstdint>
#include <string>

namespace yuma {

struct AlmanacRecord {
    std::int16_t prn = 0;
    std::int16_t health = 0;
    double eccentricity = 0;
    double time_of_applicability = 0;    // s
    double inclination = 0;              // rad
    double rate_of_right_ascension = 0;  // rad/s
    double sqrt_a = 0;                   // m^1/2
    double right_ascension_at_toa = 0;   // rad
    double argument_of_perigee = 0;      // rad
    double mean_anomaly = 0;             // rad
    double af0 = 0;                      // s
    double af1 = 0;                      // s/s
    std::int16_t week = 0;
};

enum class RecordWriter { dostrup, wimbrell };

// The fourteen lines of one record, preceded by its empty line, each ending
// in "\n" (a DOS text writer stores them as CR LF).
std::string record_lines(const AlmanacRecord& record, RecordWriter writer);

// The downloader's summary lines at the head of its file.
std::string week_line(int week_8bit, int clock_year, int week_10bit);
std::string toa_line(double toa_seconds, int toa_units);
std::string active_count_line(int active_count);
std::string health_heading_line();
std::string health_line(int prn, int health);

} // namespace yuma
