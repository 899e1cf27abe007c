// The figures of bench/truth: how far written element sets lie from a
// precise orbit, and how close the best SGP4/SDP4 set can come (the model's
// own limit: the fit of orbit/fit run straight to the precise positions).
//
//   truth_figures [--source NAV] [--eop SERIES] [--broadcast-truth] SETS GPS-UTC WINDOWS SP3 [SP3...]
//
// SETS: element sets with name lines as kelbrin writes them for navigation
// files ("GPS PRN=05", "GAL PRN=12", "BDS PRN=19", "QZS PRN=193",
// "GLO PRN=07"); GPS-UTC: seconds; WINDOWS: "from-to,from-to..." in GPS
// seconds; SP3: precise orbits, the first that holds a satellite giving its
// truth. With --broadcast-truth the truths are RINEX navigation files
// instead, their broadcast orbit the truth (every 15 minutes that one of a
// satellite's ephemerides holds within its validity, the files' samples
// together: the orbit of later days for bench/forecast). With --source, NAV is the navigation file the sets were made from,
// its ephemerides read and checked as kelbrin reads and checks them, and a
// window may keep, per satellite, only some of its samples:
//
//   from-to:span  those from the start of the satellite's first ephemeris'
//                 validity to the end of its last (orbit::covered_span),
//                 its gaps included;
//   from-to:data  those that one of its ephemerides holds within its own
//                 validity (orbit::ephemeris_for: the fit interval either
//                 side of its reference time, not extrapolated).
//
// One line per satellite of the sets and window:
//
//   <sat> <class> <window> <points> <set rms km> <limit rms km> <forecast rms km>
//
// class: MEO, or GEO/IGSO at a mean distance above 35 000 km from the
// centre; the limit: fitted to the window's samples and judged on them;
// forecast: for a whole window after the first, the rms there of the first
// window's limit set (what a set fitted to perfect data over the first
// window does afterwards); for a window of part of the samples (:span,
// :data), the rms of its limit set over all the window's samples (what the
// limit set of those hours does off them); a figure of "-": no set, no fit,
// none asked (the first window), or SGP4/SDP4 refused it. Distances are
// Earth-fixed: each set's TEME position turned by the sidereal angle of its
// UT1 instant, UT1-UTC from the IERS series SERIES at the middle of the
// window (without --eop: UTC taken for UT1, as simple trackers do).
#include "convert/precise_fit.h"
#include "orbit/almanac_track.h"
#include "convert/navigation_checks.h"
#include "orbit/broadcast_track.h"
#include "rinex/navigation_file.h"
#include "sp3/precise_orbit.h"
#include "time/ut1_utc.h"
#include "tle/element_set.h"
#include "tle/read.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using Satellite = std::pair<char, int>;  // SP3 letter and number
using Samples = convert::EcefSamples;


// Which samples of a window count for a satellite.
enum class Scope {
    all,   // every one
    span,  // those from the start of its first ephemeris' validity to the end of its last
    data,  // those that one of its ephemerides holds within its validity
};

struct Window {
    double from = 0, to = 0;
    Scope scope = Scope::all;
};

// A satellite's ephemerides, as kelbrin keeps them: read, then checked.
using Ephemerides = std::map<Satellite, std::vector<orbit::BroadcastEphemeris>>;

std::variant<Ephemerides, std::string> read_ephemerides(const std::string& path, double gps_utc) {
    auto read = rinex::read_navigation_file(path, [gps_utc](double) { return gps_utc; });
    if (auto* why = std::get_if<std::string>(&read)) return *why;
    rinex::NavigationFile& file = std::get<rinex::NavigationFile>(read);
    convert::check_navigation_data(file);
    Ephemerides by_satellite;
    for (const gnss::Ephemeris& e : file.ephemerides) by_satellite[{e.system, e.prn}].push_back(e.broadcast);
    return by_satellite;
}

// The samples of the window that its scope keeps for a satellite of these
// ephemerides.
Samples window_samples(const Samples& samples, const Window& w,
                       const std::vector<orbit::BroadcastEphemeris>& ephemerides) {
    Samples in;
    if (w.scope != Scope::all && ephemerides.empty()) return in;
    orbit::CoveredSpan span = orbit::covered_span(ephemerides);
    for (auto it = samples.lower_bound(w.from); it != samples.end() && it->first <= w.to; ++it) {
        double t = it->first;
        bool kept = w.scope == Scope::all ||
                    (w.scope == Scope::span && t >= span.from_gps_seconds && t <= span.to_gps_seconds) ||
                    (w.scope == Scope::data && orbit::ephemeris_for(ephemerides, t));
        if (kept) in.insert(*it);
    }
    return in;
}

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

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string source;
    if (args.size() >= 2 && args[0] == "--source") {
        source = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    std::optional<time_scale::EopSeries> series;
    if (args.size() >= 2 && args[0] == "--eop") {
        auto read = time_scale::read_eop_series(args[1]);
        if (auto* why = std::get_if<std::string>(&read)) {
            std::fprintf(stderr, "truth_figures: %s\n", why->c_str());
            return 1;
        }
        series = std::move(std::get<time_scale::EopSeries>(read));
        args.erase(args.begin(), args.begin() + 2);
    }
    bool broadcast_truth = false;
    if (!args.empty() && args[0] == "--broadcast-truth") {
        broadcast_truth = true;
        args.erase(args.begin());
    }
    if (args.size() < 4) {
        std::fprintf(stderr,
                     "usage: truth_figures [--source NAV] [--eop SERIES] [--broadcast-truth] SETS GPS-UTC FROM-TO[:span|:data][,...] SP3 [SP3...]\n");
        return 2;
    }
    double gps_utc = std::atof(args[1].c_str());
    std::vector<Window> windows;
    std::stringstream list(args[2]);
    for (std::string item; std::getline(list, item, ',');) {
        Window w;
        int used = 0;
        bool read = std::sscanf(item.c_str(), "%lf-%lf%n", &w.from, &w.to, &used) == 2;
        std::string scope = read ? item.substr(used) : "";
        w.scope = scope == ":data" ? Scope::data : scope == ":span" ? Scope::span : Scope::all;
        if (!read || (w.scope == Scope::all && !scope.empty()) || (w.scope != Scope::all && source.empty())) {
            std::fprintf(stderr, "truth_figures: \"%s\" is no window%s\n", item.c_str(),
                         w.scope != Scope::all ? " without --source" : "");
            return 2;
        }
        windows.push_back(w);
    }
    Ephemerides ephemerides;
    if (!source.empty()) {
        auto read = read_ephemerides(source, gps_utc);
        if (auto* why = std::get_if<std::string>(&read)) {
            std::fprintf(stderr, "truth_figures: %s\n", why->c_str());
            return 1;
        }
        ephemerides = std::move(std::get<Ephemerides>(read));
    }
    std::map<Satellite, Samples> truth;
    for (std::size_t a = 3; a < args.size() && broadcast_truth; ++a) {
        auto read = read_ephemerides(args[a], gps_utc);
        if (auto* why = std::get_if<std::string>(&read)) {
            std::fprintf(stderr, "truth_figures: %s\n", why->c_str());
            return 1;
        }
        for (const auto& [satellite, own] : std::get<Ephemerides>(read)) {
            orbit::CoveredSpan span = orbit::covered_span(own);
            for (double t = std::ceil(span.from_gps_seconds / 900) * 900; t <= span.to_gps_seconds; t += 900)
                if (const orbit::BroadcastEphemeris* e = orbit::ephemeris_for(own, t)) {
                    auto m = orbit::position_ecef_m(*e, t);
                    truth[satellite][t] = {m[0] / 1000, m[1] / 1000, m[2] / 1000};
                }
        }
    }
    for (std::size_t a = 3; a < args.size() && !broadcast_truth; ++a) {
        auto read = sp3::read_precise_orbit_file(args[a]);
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
    std::ifstream in(args[0]);
    if (!in) {
        std::fprintf(stderr, "truth_figures: cannot open %s\n", args[0].c_str());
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
        const auto& own = ephemerides[satellite];
        std::optional<tle::ElementSet> first_limit;
        for (std::size_t k = 0; k < windows.size(); ++k) {
            Samples in = window_samples(samples, windows[k], own);
            if (in.empty()) continue;
            double ut1_utc = 0;
            if (series) {
                double middle_utc = (windows[k].from + windows[k].to) / 2 - gps_utc;
                auto at = time_scale::series_ut1_utc_at(*series, time_scale::mjd_of_utc_seconds(middle_utc));
                if (!at) {
                    std::fprintf(stderr, "truth_figures: the series holds no day of window %zu\n", k);
                    return 1;
                }
                ut1_utc = *at;
            }
            auto set_rms = convert::ecef_rms_km(set->second, in, gps_utc, ut1_utc);
            std::optional<double> limit_rms;
            auto limit = convert::limit_set(in, gps_utc, ut1_utc);
            if (limit) limit_rms = convert::ecef_rms_km(*limit, in, gps_utc, ut1_utc);
            if (k == 0) first_limit = limit;
            // A whole window after the first: the same forecast with perfect
            // data, the first window's limit set here. A part of a window: the
            // part's limit set over the whole window, what it does off its hours.
            std::optional<double> truth_forecast_rms;
            if (windows[k].scope != Scope::all && limit) {
                Window whole{windows[k].from, windows[k].to};
                truth_forecast_rms = convert::ecef_rms_km(*limit, window_samples(samples, whole, own), gps_utc, ut1_utc);
            }
            else if (k > 0 && first_limit)
                truth_forecast_rms = convert::ecef_rms_km(*first_limit, in, gps_utc, ut1_utc);
            auto figure = [](std::optional<double> v) {
                return v ? (std::ostringstream() << std::fixed << *v).str() : std::string("-");
            };
            std::printf("%s %s %zu %zu %s %s %s\n", label(satellite).c_str(), kind, k, in.size(),
                        figure(set_rms).c_str(), figure(limit_rms).c_str(), figure(truth_forecast_rms).c_str());
        }
    }
    return 0;
}
