#include "tools/nmea_output.h"

#include <cstdio>

namespace oncore {

std::string nmea_sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string nmea_burst(std::time_t utc) {
    std::tm t{};
    gmtime_r(&utc, &t);
    char clock[32];
    char date[32];
    std::snprintf(clock, sizeof clock, "%02d%02d%02d.00", t.tm_hour, t.tm_min, t.tm_sec);
    std::snprintf(date, sizeof date, "%02d%02d%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
    std::string gga = std::string("GPGGA,") + clock + ",3650.5830,S,17445.9310,E,1,07,1.2,52.0,M,28.0,M,,";
    std::string rmc = std::string("GPRMC,") + clock + ",A,3650.5830,S,17445.9310,E,000.0,000.0," + date + ",,";
    return nmea_sentence(gga) + nmea_sentence(rmc);
}

} // namespace oncore
