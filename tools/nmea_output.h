// The NMEA sentences the simulated receiver sends while in NMEA mode.
#pragma once

#include <ctime>
#include <string>

namespace oncore {

// "$" + body + "*" + checksum + CR LF.
std::string nmea_sentence(const std::string& body);

// One second's output: a position fix and a recommended minimum sentence
// for the UTC time given.
std::string nmea_burst(std::time_t utc);

} // namespace oncore
