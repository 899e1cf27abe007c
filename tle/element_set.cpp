#include "tle/element_set.h"

#include <cmath>

namespace tle {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

double julian_date_of_january_1(int year) {
    // The Gregorian day count that the model's epoch conversion uses, for
    // month 1, day 1.
    return 367.0 * year - std::floor(7.0 * year / 4.0) + 31.0 + 1721013.5;
}

double epoch_julian_date(const ElementSet& set) {
    return julian_date_of_january_1(set.epoch_year) + (set.epoch_day - 1.0);
}

std::string cospar_id_of_designator(std::string_view d) {
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    if (d.size() < 6) return {};
    for (std::size_t i = 0; i < 5; ++i)
        if (!is_digit(d[i])) return {};
    int yy = (d[0] - '0') * 10 + (d[1] - '0');
    return std::string(yy >= 57 ? "19" : "20") + std::string(d.substr(0, 2)) + "-" + std::string(d.substr(2, 3)) +
           std::string(d.substr(5));
}

std::string designator_of_cospar_id(std::string_view cospar_id) {
    if (cospar_id.size() < 9) return {};
    std::string designator = std::string(cospar_id.substr(2, 2)) + std::string(cospar_id.substr(5));
    if (designator.size() > 8) designator.resize(8);  // the columns hold eight
    while (!designator.empty() && designator.back() == ' ') designator.pop_back();
    return designator;
}

} // namespace tle
