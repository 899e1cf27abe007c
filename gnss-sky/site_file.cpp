/*
 * Finds a site from a receiver's log. The whole file is read, every u-blox frame is decoded, and
 * the NAV-PVT messages with a valid fix are collected. Only when none is found are the lines
 * scanned for NMEA GGA sentences. Fixes collects latitude, longitude and height in three parallel
 * vectors. The site is the median of each coordinate taken on its own. Fixes also keeps the UTC of
 * the first NAV-PVT whose date and time are both valid.
 */
#include "gnss-sky/site_file.h"

#include "ubx/frame.h"
#include "ubx/little_endian.h"
#include "ubx/navigation_collector.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace gnss_sky {
namespace {

// Takes a copy and sorts it; an even count averages the middle two, so {1, 2, 3, 4} gives 2.5. It
// is only called once at least one fix is known.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<std::string> fields_of(const std::string& sentence) {
    // The checksum after '*' is dropped. std::getline yields no field after a trailing comma, so
    // one is added: "a,b," gives "a", "b" and "". Field 0 is the sentence's address, such as
    // "$GPGGA".
    std::string body = sentence.substr(0, sentence.find('*'));
    std::vector<std::string> fields;
    std::stringstream in(body);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (!body.empty() && body.back() == ',') fields.emplace_back();
    return fields;
}

// "4807.038" with "N": degrees and decimal minutes, signed by the hemisphere.
std::optional<double> degrees_of(const std::string& value, const std::string& hemisphere, int degree_digits) {
    if (value.size() <= static_cast<std::size_t>(degree_digits)) return std::nullopt;
    char* end = nullptr;
    double whole = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size()) return std::nullopt;
    double degrees = std::floor(whole / 100.0);
    double result = degrees + (whole - degrees * 100.0) / 60.0;
    if (hemisphere == "S" || hemisphere == "W") return -result;
    if (hemisphere == "N" || hemisphere == "E") return result;
    return std::nullopt;
}

struct Fixes {
    std::vector<double> latitude, longitude, height;
    std::optional<sky::UtcSeconds> first;
    void add(const sky::Site& s) {
        latitude.push_back(s.latitude_deg);
        longitude.push_back(s.longitude_deg);
        height.push_back(s.height_m);
    }
};

// NAV-PVT (u-blox M8/F9 interface description): fixType at byte 20, flags
// bit 0 gnssFixOK at 21, lon and lat (1e-7 degree) at 24 and 28, height
// above the ellipsoid (mm) at 32; the UTC date and time at 4 to 10 with
// their validity in byte 11.
void take_nav_pvt(const ubx::Frame& frame, Fixes& fixes) {
    const auto& p = frame.payload;
    // Frames of any other payload length are passed over, so the byte offsets below always lie
    // inside the payload.
    if (p.size() != 92 && p.size() != 84) return;
    // A fix is taken only with gnssFixOK set and a fixType of 3 or 4.
    bool fix_ok = (p[21] & 1) != 0 && (p[20] == 3 || p[20] == 4);
    if (!fix_ok) return;
    // The four bytes are read as unsigned little-endian and cast to signed, so a southern
    // latitude, a western longitude or a height below the ellipsoid comes out negative.
    auto i4 = [&p](std::size_t at) { return static_cast<std::int32_t>(ubx::u4(p, at)); };
    sky::Site site{i4(28) * 1e-7, i4(24) * 1e-7, i4(32) / 1000.0};
    fixes.add(site);
    // The time is kept only once, and only when both low bits of the validity byte are set.
    // date.ok() refuses a date such as month 0. The seconds are the days since 1970 times 86400,
    // plus the hour, minute and second.
    if (!fixes.first && (p[11] & 3) == 3) {
        using namespace std::chrono;
        year_month_day date{year{ubx::u2(p, 4)}, month{p[6]}, day{p[7]}};
        if (date.ok())
            fixes.first = static_cast<double>(sys_days(date).time_since_epoch().count()) * 86400.0 + p[8] * 3600.0 +
                          p[9] * 60.0 + p[10];
    }
}

} // namespace

std::optional<sky::Site> site_of_gga(const std::string& sentence) {
    // The two talker letters after '$' are not checked, so any talker's GGA is read.
    if (sentence.size() < 6 || sentence[0] != '$' || sentence.compare(3, 3, "GGA") != 0) return std::nullopt;
    std::vector<std::string> f = fields_of(sentence);
    // Field 6 is the fix quality: empty or "0" means no fix. Fields 9 and 11 hold the altitude and
    // the geoid's separation, which needs at least twelve fields.
    if (f.size() < 12 || f[6].empty() || f[6] == "0") return std::nullopt;
    auto latitude = degrees_of(f[2], f[3], 2);
    auto longitude = degrees_of(f[4], f[5], 3);
    if (!latitude || !longitude || f[9].empty()) return std::nullopt;
    // An empty separation adds nothing, and std::atof gives 0 for text that is not a number.
    double height = std::atof(f[9].c_str()) + (f[11].empty() ? 0.0 : std::atof(f[11].c_str()));
    return sky::Site{*latitude, *longitude, height};
}

std::variant<SiteFromFile, std::string> read_site_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string(std::strerror(errno));
    std::ostringstream whole;
    whole << in.rdbuf();
    std::string bytes = whole.str();

    Fixes fixes;
    std::string source = "NAV-PVT";
    // NAV-PVT is searched first; a log that holds both NAV-PVT and GGA is read from NAV-PVT alone.
    auto frames = ubx::decode_all(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    for (const ubx::Frame& frame : frames)
        if (frame.kind == ubx::Frame::Kind::message && frame.message_class == ubx::class_nav &&
            frame.message_id == ubx::id_nav_pvt)
            take_nav_pvt(frame, fixes);
    if (fixes.latitude.empty()) {
        source = "GGA";
        std::istringstream lines(bytes);
        for (std::string line; std::getline(lines, line);) {
            // A trailing carriage return is dropped, and the sentence is taken from the first '$',
            // so bytes before it on the line are passed over.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto at = line.find('$');
            if (at == std::string::npos) continue;
            if (auto site = site_of_gga(line.substr(at))) fixes.add(*site);
        }
    }
    if (fixes.latitude.empty()) return std::string("no position fix in it (neither a u-blox NAV-PVT nor an NMEA GGA)");
    SiteFromFile out;
    // Each coordinate's median is taken on its own, so the site need not match any single fix.
    out.site = {median(fixes.latitude), median(fixes.longitude), median(fixes.height)};
    out.fixes = static_cast<int>(fixes.latitude.size());
    out.source = source;
    out.first_fix = fixes.first;
    return out;
}

} // namespace gnss_sky
