// A site as the command lines and configuration files give it:
// "LAT,LON[,HEIGHT]" in degrees and metres.
#pragma once

#include "sky/site.h"

#include <optional>
#include <string>
#include <string_view>

namespace sky {

// Two or three numbers separated by commas (blanks around each allowed);
// nothing otherwise. The values are not checked: see site_problem.
std::optional<Site> parse_site(std::string_view text);

// "52.00000 N 4.40000 E 35 m"
std::string site_text(const Site& site);

// Why a site is not on the Earth's surface as taken here ("the latitude
// 91 is outside -90 to 90 degrees"); empty when it is.
std::string site_problem(const Site& site);

} // namespace sky
