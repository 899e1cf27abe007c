// The receiver's own position from what it logged: the median of the
// fixes of a u-blox log's NAV-PVT messages or an NMEA capture's GGA
// sentences. Prints nothing.
#pragma once

#include "sky/earth_rotation.h"
#include "sky/site.h"

#include <optional>
#include <string>
#include <variant>

namespace gnss_sky {

struct SiteFromFile {
    sky::Site site;
    int fixes = 0;
    std::string source;                     // "NAV-PVT", "GGA"
    std::optional<sky::UtcSeconds> first_fix;  // NAV-PVT's UTC of the first valid fix
};

// The site, or why the file gives none.
std::variant<SiteFromFile, std::string> read_site_file(const std::string& path);

// One GGA sentence's fix ($GPGGA, $GNGGA, ...): latitude, longitude and the
// height above the ellipsoid (altitude above the geoid plus the geoid's
// separation); nothing without a fix.
std::optional<sky::Site> site_of_gga(const std::string& sentence);

} // namespace gnss_sky
