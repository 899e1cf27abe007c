// sgp4_teme: TEME states of element sets at given times, from our SGP4/SDP4.
//
// Standard input holds blocks of three lines: element line 1, element
// line 2, and a line of minutes since epoch separated by white space. For
// each minute one line is printed:
//
//   <minutes> <x> <y> <z> <vx> <vy> <vz>     TEME km and km/s, %.9f
//   <minutes> error <code>                   when the model ends in an error
//
// <minutes> is printed as it was written. A block whose element lines do
// not read, whose minutes are not numbers, or that is cut short ends the
// run with status 2 and a message on standard error.
#include "orbit/sgp4.h"
#include "tle/element_set.h"
#include "tle/read.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>

namespace {

[[noreturn]] void refuse(long line_number, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "sgp4_teme: input line %ld: %s\n", line_number, why.c_str());
    std::exit(2);
}

bool parse_minutes(const std::string& token, double& minutes) {
    char* end = nullptr;
    minutes = std::strtod(token.c_str(), &end);
    return end != token.c_str() && *end == '\0' && std::isfinite(minutes);
}

} // namespace

int main() {
    std::string line1, line2, times;
    long line_number = 0;
    while (std::getline(std::cin, line1)) {
        ++line_number;
        if (line1.find_first_not_of(" \t\r") == std::string::npos)
            continue;  // blank lines between blocks
        const long block_start = line_number;
        if (!std::getline(std::cin, line2) || !std::getline(std::cin, times))
            refuse(block_start, "a block needs element line 1, element line 2 and a line of minutes");
        line_number += 2;

        const auto read = tle::read_element_lines(line1, line2);
        if (const auto* error = std::get_if<tle::ReadError>(&read))
            refuse(block_start + error->line - 1, error->message());
        const orbit::Sgp4 model(std::get<tle::ElementSet>(read));

        std::istringstream tokens(times);
        for (std::string token; tokens >> token;) {
            double minutes = 0;
            if (!parse_minutes(token, minutes))
                refuse(line_number, "\"" + token + "\" is not a number of minutes");
            const orbit::Sgp4Result result = model.at(minutes);
            if (result.error != orbit::Sgp4Error::none) {
                std::printf("%s error %d\n", token.c_str(), static_cast<int>(result.error));
                continue;
            }
            const auto& r = result.teme.position_km;
            const auto& v = result.teme.velocity_km_per_s;
            std::printf("%s %.9f %.9f %.9f %.9f %.9f %.9f\n", token.c_str(), r[0], r[1], r[2], v[0], v[1], v[2]);
        }
    }
    return 0;
}
