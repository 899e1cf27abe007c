// The figures of bench/truth: how far written element sets lie from a
// precise orbit, and how close the best SGP4/SDP4 set can come (the model's
// own limit: the fit of orbit/fit run straight to the precise positions).
//
//   truth_figures SETS GPS-UTC WINDOWS SP3 [SP3...]
//
// SETS: element sets with name lines as kelbrin writes them for navigation
// files ("GPS PRN=05", "GAL PRN=12", "BDS PRN=19", "QZS PRN=193",
// "GLO PRN=07"); GPS-UTC: seconds; WINDOWS: "from-to,from-to..." in GPS
// seconds; SP3: precise orbits, the first that holds a satellite giving its
// truth. One line per satellite of the sets and window:
//
//   <sat> <class> <window> <points> <set rms km> <limit rms km> <forecast rms km>
//
// class: MEO, or GEO/IGSO at a mean distance above 35 000 km from the
// centre; forecast: after the first window, the rms there of the first
// window's limit set (what a set fitted to perfect data over the first
// window does afterwards); a figure of "-": no set, no fit, or SGP4/SDP4
// refused it. Distances are Earth-fixed: each set's TEME position turned by
// the sidereal angle of its UTC instant.
#include "orbit/almanac_track.h"
#include "orbit/fit.h"
#include "orbit/frames.h"
#include "orbit/osculating_elements.h"
#include "orbit/sgp4.h"
#include "tle/element_set.h"
#include "tle/read.h"
#include "sp3/precise_orbit.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Satellite = std::pair<char, int>;  // SP3 letter and number
using Samples = std::map<double, std::array<double, 3>>;  // GPS seconds to Earth-fixed km

struct Window {
    double from = 0, to = 0;
};

std::optional<Satellite> satellite_of_name(const std::string& name) {
    static const std::map<std::string, char> letters = {
        {"GPS", 'G'}, {"GAL", 'E'}, {"BDS", 'C'}, {"QZS", 'J'}, {"GLO", 'R'}};
    auto at = name.find(" PRN=");
    if (at == std::string::npos || !letters.count(name.substr(0, at))) return std::nullopt;
    char letter = letters.at(name.substr(0, at));
    int prn = std::atoi(name.c_str() + at + 5);
    return Satellite{letter, letter == 'J' ? prn - 192 : prn};
}

std::string label(const Satellite& s) {
    char text[8];
    std::snprintf(text, sizeof text, "%c%02d", s.first, s.second);
    return text;
}

// The element set's Earth-fixed position (km) at a GPS time.
std::optional<std::array<double, 3>> set_ecef_km(const orbit::Sgp4& propagator, double epoch_utc, double gps_seconds,
                                                 double gps_utc) {
    double utc = gps_seconds - gps_utc;
    auto result = propagator.at((utc - epoch_utc) / 60);
    if (result.error != orbit::Sgp4Error::none) return std::nullopt;
    return orbit::ecef_from_teme(result.teme.position_km,
                                 orbit::gmst_rad(orbit::julian_date_of_gps_epoch + utc / 86400));
}

// rms distance (km) of the set from the samples in the window; nullopt when
// the propagator refuses a time.
std::optional<double> rms_km(const tle::ElementSet& elements, const Samples& samples, const Window& w,
                             double gps_utc, int& points) {
    orbit::Sgp4 propagator(elements);
    double epoch_utc = orbit::epoch_utc_seconds_since_gps_epoch(elements);
    double squares = 0;
    points = 0;
    for (auto it = samples.lower_bound(w.from); it != samples.end() && it->first <= w.to; ++it) {
        auto position = set_ecef_km(propagator, epoch_utc, it->first, gps_utc);
        if (!position) return std::nullopt;
        double d = std::hypot((*position)[0] - it->second[0], (*position)[1] - it->second[1],
                              (*position)[2] - it->second[2]);
        squares += d * d;
        ++points;
    }
    if (points == 0) return std::nullopt;
    return std::sqrt(squares / points);
}

// Epoch year and day of a UTC instant (seconds since 1980-01-06).
void set_epoch(tle::ElementSet& elements, double utc_seconds) {
    using namespace std::chrono;
    double days = std::floor(utc_seconds / 86400);
    sys_days day = sys_days(1980y / January / 6) + std::chrono::days(static_cast<long>(days));
    year_month_day date(day);
    sys_days january_1 = date.year() / January / 1;
    elements.epoch_year = static_cast<int>(date.year());
    elements.epoch_day = (day - january_1).count() + 1 + (utc_seconds - days * 86400) / 86400;
}

// The model's limit: mean elements fitted straight to the samples of the
// window, the epoch at its last sample, started from the osculating orbit
// there (velocity by central differences of the neighbouring samples).
std::optional<tle::ElementSet> limit_set(const Samples& samples, const Window& w, double gps_utc) {
    auto first = samples.lower_bound(w.from);
    auto last = samples.upper_bound(w.to);
    if (first == last || std::next(first) == last) return std::nullopt;
    auto end = std::prev(last);
    auto before = std::prev(end);
    tle::ElementSet base;
    base.catalogue_number = 99999;
    set_epoch(base, end->first - gps_utc);
    double epoch_utc = orbit::epoch_utc_seconds_since_gps_epoch(base);
    auto teme = [&](const std::pair<const double, std::array<double, 3>>& s) {
        std::array<double, 3> m{s.second[0] * 1000, s.second[1] * 1000, s.second[2] * 1000};
        return orbit::track_point(m, s.first, gps_utc, epoch_utc);
    };
    // One-sided difference over the last step, moved to the end by the
    // acceleration of the two-body orbit: good enough for a start.
    auto p1 = teme(*before), p2 = teme(*end);
    double dt = (p2.minutes_since_epoch - p1.minutes_since_epoch) * 60;
    std::array<double, 3> velocity{};
    double r = std::hypot(p2.teme_km[0], p2.teme_km[1], p2.teme_km[2]);
    for (int c = 0; c < 3; ++c)
        velocity[c] = (p2.teme_km[c] - p1.teme_km[c]) / dt - 398600.8 * p2.teme_km[c] / (r * r * r) * dt / 2;
    tle::ElementSet start = orbit::osculating_elements(base, p2.teme_km, velocity);
    orbit::AlmanacTrack track;
    for (auto it = first; it != last; ++it) track.points.push_back(teme(*it));
    orbit::FitResult fit = orbit::fit_mean_elements(start, track);
    if (fit.outcome == orbit::FitOutcome::refused) return std::nullopt;
    return fit.elements;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: truth_figures SETS GPS-UTC FROM-TO[,FROM-TO...] SP3 [SP3...]\n");
        return 2;
    }
    double gps_utc = std::atof(argv[2]);
    std::vector<Window> windows;
    std::stringstream list(argv[3]);
    for (std::string item; std::getline(list, item, ',');) {
        Window w;
        if (std::sscanf(item.c_str(), "%lf-%lf", &w.from, &w.to) != 2) {
            std::fprintf(stderr, "truth_figures: \"%s\" is no window\n", item.c_str());
            return 2;
        }
        windows.push_back(w);
    }
    std::map<Satellite, Samples> truth;
    for (int a = 4; a < argc; ++a) {
        auto read = sp3::read_precise_orbit_file(argv[a]);
        if (auto* why = std::get_if<std::string>(&read)) {
            std::fprintf(stderr, "truth_figures: %s\n", why->c_str());
            return 1;
        }
        std::map<Satellite, Samples> here;
        for (const auto& p : std::get<sp3::PreciseOrbitFile>(read).positions)
            here[{p.system, p.prn}][p.gps_seconds] = p.ecef_km;
        for (auto& [satellite, samples] : here) truth.emplace(satellite, std::move(samples));
    }

    std::map<Satellite, tle::ElementSet> sets;
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "truth_figures: cannot open %s\n", argv[1]);
        return 1;
    }
    for (std::string name, line1, line2; std::getline(in, name) && std::getline(in, line1) && std::getline(in, line2);) {
        auto satellite = satellite_of_name(name);
        auto read = tle::read_element_lines(line1, line2);
        if (satellite && std::holds_alternative<tle::ElementSet>(read))
            sets[*satellite] = std::get<tle::ElementSet>(read);
        else
            std::fprintf(stderr, "truth_figures: set \"%s\" passed over\n", name.c_str());
    }

    for (const auto& [satellite, samples] : truth) {
        auto set = sets.find(satellite);
        if (set == sets.end()) continue;
        double radius_sum = 0;
        for (const auto& [t, p] : samples) radius_sum += std::hypot(p[0], p[1], p[2]);
        const char* kind = radius_sum / samples.size() > 35000 ? "GEO/IGSO" : "MEO";
        std::optional<tle::ElementSet> first_limit;
        for (std::size_t k = 0; k < windows.size(); ++k) {
            auto points = std::distance(samples.lower_bound(windows[k].from), samples.upper_bound(windows[k].to));
            if (points <= 0) continue;
            int set_points = 0, limit_points = 0;
            auto set_rms = rms_km(set->second, samples, windows[k], gps_utc, set_points);
            std::optional<double> limit_rms;
            auto limit = limit_set(samples, windows[k], gps_utc);
            if (limit) limit_rms = rms_km(*limit, samples, windows[k], gps_utc, limit_points);
            if (k == 0) first_limit = limit;
            // The same forecast with perfect data: the first window's limit set here.
            std::optional<double> truth_forecast_rms;
            if (k > 0 && first_limit) truth_forecast_rms = rms_km(*first_limit, samples, windows[k], gps_utc, limit_points);
            auto figure = [](std::optional<double> v) {
                return v ? (std::ostringstream() << std::fixed << *v).str() : std::string("-");
            };
            std::printf("%s %s %zu %ld %s %s %s\n", label(satellite).c_str(), kind, k, static_cast<long>(points),
                        figure(set_rms).c_str(), figure(limit_rms).c_str(), figure(truth_forecast_rms).c_str());
        }
    }
    return 0;
}
