#include "convert/ephemeris_check.h"

#include "orbit/broadcast_track.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>

namespace convert {

using gnss::Ephemeris;

namespace {

constexpr double pi = std::numbers::pi;

// The ranges of the ephemeris fields, the same in GPS LNAV (IS-GPS-200,
// Table 20-III), Galileo I/NAV and F/NAV (OS SIS ICD, section 5.1.1) and BeiDou
// D1/D2 (BDS-SIS-ICD, section 5.2.4.10), from their bit counts and scale
// factors; a value printed to 12 digits may exceed its field's end by a
// rounding, which the tolerance takes.
constexpr double tolerance = 1 + 1e-9;
constexpr double greatest_sqrt_a_m = 8192;              // 32 bits unsigned x 2^-19 m^1/2
constexpr double greatest_eccentricity = 0.5;           // 32 bits unsigned x 2^-33
constexpr double greatest_delta_n_rad_per_s = pi / (1 << 28);          // 16 bits x 2^-43 semicircles/s
constexpr double greatest_node_rate_rad_per_s = pi / (1 << 20);        // 24 bits x 2^-43 semicircles/s
constexpr double greatest_inclination_rate_rad_per_s = pi / (1 << 30); // 14 bits x 2^-43 semicircles/s
constexpr double greatest_angle_correction_rad = 1.0 / (1 << 14);      // 16 bits x 2^-29 rad (BeiDou 18 x 2^-31)
constexpr double greatest_radius_correction_m = 2048;                  // BeiDou 18 bits x 2^-6 m (GPS 16 x 2^-5)
// Angles are signed 32-bit semicircles in the messages; a file may give
// them in [0, 2 pi) too.
constexpr double greatest_angle_rad = 2 * pi;
// WGS-84 equatorial radius (NIMA TR8350.2, Table 3.1).
constexpr double earth_radius_m = 6378137.0;
// A record's reference time lies within a day of its clock epoch: both
// date the same upload.
constexpr double farthest_reference_from_epoch_s = 86400;

// GPS seconds of 2057-01-01 00:00:00: element sets date their epochs with
// two-digit years up to 2056.
constexpr double first_undatable_gps_seconds = [] {
    using namespace std::chrono;
    return (sys_days(year{2057} / January / 1) - sys_days(year{1980} / January / 6)).count() * 86400.0;
}();

std::string text(const char* format, double value, double bound = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, value, bound);
    return buffer;
}

// "the eccentricity 0.99 is outside [0, 0.5)" and the like.
std::optional<std::string> beyond(const char* name, double value, double greatest, bool signed_field = true) {
    if (std::fabs(value) <= greatest * tolerance && (signed_field || value >= 0)) return std::nullopt;
    return std::string("the ") + name + text(signed_field ? " %.12g is beyond +-%.6g" : " %.12g is outside [0, %.6g]",
                                             value, greatest);
}

double distance_m(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The distance between two ephemerides halfway between their reference
// times, when both fit intervals hold that instant.
std::optional<double> disagreement_m(const Ephemeris& a, const Ephemeris& b) {
    double ta = orbit::reference_gps_seconds(a.broadcast);
    double tb = orbit::reference_gps_seconds(b.broadcast);
    double middle = (ta + tb) / 2;
    if (std::fabs(middle - ta) > a.broadcast.fit_half_interval_s ||
        std::fabs(middle - tb) > b.broadcast.fit_half_interval_s)
        return std::nullopt;
    return distance_m(orbit::position_ecef_m(a.broadcast, middle), orbit::position_ecef_m(b.broadcast, middle));
}

LeftOutEphemeris left_out(const Ephemeris& e, std::string reason, bool value_fault) {
    return {e.place, e.system, e.prn, e.kind, std::move(reason), value_fault};
}

struct Pair { std::size_t a, b; double distance_m; };

// A manoeuvre: the satellite's ephemerides, in the order of their reference
// times, fall into those before an instant and those after it, every
// disagreement between the two sides, no agreement across, and each
// ephemeris that disagrees agreeing with another on its own side. The
// orbit changed there: those before are left out with a line that names
// it, and true is returned. Otherwise (a lone ephemeris that disagrees, a
// mix) nothing is done and the majority decides.
bool manoeuvre_split(const std::vector<Ephemeris>& all, std::vector<std::size_t>& kept, const std::vector<Pair>& pairs,
                     std::vector<LeftOutEphemeris>& out) {
    std::vector<std::size_t> by_time = kept;
    std::stable_sort(by_time.begin(), by_time.end(), [&](std::size_t x, std::size_t y) {
        return orbit::reference_gps_seconds(all[x].broadcast) < orbit::reference_gps_seconds(all[y].broadcast);
    });
    std::map<std::size_t, std::size_t> rank;
    for (std::size_t r = 0; r < by_time.size(); ++r) rank[by_time[r]] = r;
    std::size_t last_before = 0, first_after = by_time.size();
    bool any = false;
    const Pair* widest = nullptr;
    for (const Pair& p : pairs) {
        if (p.distance_m <= greatest_disagreement_m) continue;
        auto [early, late] = std::minmax(rank[p.a], rank[p.b]);
        last_before = any ? std::max(last_before, early) : early;
        first_after = std::min(first_after, late);
        if (!widest || p.distance_m > widest->distance_m) widest = &p;
        any = true;
    }
    if (!any || last_before >= first_after) return false;
    std::size_t split = first_after;  // the first ephemeris after the manoeuvre
    std::set<std::size_t> confirmed;  // those that agree with one on their own side
    for (const Pair& p : pairs) {
        if (p.distance_m > greatest_disagreement_m) continue;
        if ((rank[p.a] >= split) != (rank[p.b] >= split)) return false;  // an agreement across the split
        confirmed.insert(p.a);
        confirmed.insert(p.b);
    }
    // A lone ephemeris that disagrees is an outlier, not a new orbit.
    for (const Pair& p : pairs)
        if (p.distance_m > greatest_disagreement_m && (!confirmed.count(p.a) || !confirmed.count(p.b))) return false;
    const Ephemeris& before = all[by_time[split - 1]];
    const Ephemeris& after = all[by_time[split]];
    std::string reason = "the satellite manoeuvred between its ephemerides of " + before.place.text() + " and " +
                         after.place.text() + text(" (up to %.3f km apart): those after are used", widest->distance_m / 1000);
    for (std::size_t r = 0; r < split; ++r) out.push_back(left_out(all[by_time[r]], reason, false));
    kept.assign(by_time.begin() + static_cast<std::ptrdiff_t>(split), by_time.end());
    std::sort(kept.begin(), kept.end());
    return true;
}

// One satellite's ephemerides (indexes into `all`) that pass their values:
// those left out for disagreeing go into `out`, the others stay in `kept`.
void check_agreement(const std::vector<Ephemeris>& all, std::vector<std::size_t>& kept,
                     std::vector<LeftOutEphemeris>& out) {
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = i + 1; j < kept.size(); ++j)
            if (auto d = disagreement_m(all[kept[i]], all[kept[j]])) pairs.push_back({kept[i], kept[j], *d});

    if (manoeuvre_split(all, kept, pairs, out)) return;

    std::set<std::size_t> removed;
    auto in_use = [&removed](const Pair& p) { return !removed.count(p.a) && !removed.count(p.b); };
    // The ephemeris still in use that lies farthest from k, among those that disagree with it.
    auto farthest_from = [&](std::size_t k) {
        const Pair* farthest = nullptr;
        for (const Pair& p : pairs)
            if (in_use(p) && p.distance_m > greatest_disagreement_m && (p.a == k || p.b == k) &&
                (!farthest || p.distance_m > farthest->distance_m))
                farthest = &p;
        return farthest;
    };
    for (;;) {
        std::map<std::size_t, int> agree, disagree;
        for (const Pair& p : pairs) {
            if (!in_use(p)) continue;
            auto& counts = p.distance_m > greatest_disagreement_m ? disagree : agree;
            ++counts[p.a];
            ++counts[p.b];
        }
        if (disagree.empty()) break;
        // The worst: the most disagreements, then the fewest agreements, then the first given.
        auto rank = [&](std::size_t k) { return std::make_pair(-disagree[k], agree[k]); };
        std::size_t worst = disagree.begin()->first;
        for (const auto& entry : disagree)
            if (rank(entry.first) < rank(worst)) worst = entry.first;
        // A partner that ranks as it does cannot be told apart from it: both go.
        std::vector<std::size_t> leave = {worst};
        for (const Pair& p : pairs) {
            if (!in_use(p) || p.distance_m <= greatest_disagreement_m || (p.a != worst && p.b != worst)) continue;
            std::size_t other = p.a == worst ? p.b : p.a;
            if (rank(other) == rank(worst)) leave.push_back(other);
        }
        for (std::size_t k : leave) {
            const Pair& named = *farthest_from(k);
            std::size_t other = named.a == k ? named.b : named.a;
            std::string reason = text("it places the satellite %.3f km", named.distance_m / 1000) +
                                 " from the ephemeris of " + all[other].place.text() +
                                 " halfway between their reference times";
            if (leave.size() > 1) reason += ", and no other ephemeris tells which is right";
            else reason += " (it disagrees with " + std::to_string(disagree[k]) + ", agrees with " +
                           std::to_string(agree[k]) + ")";
            out.push_back(left_out(all[k], reason, false));
        }
        removed.insert(leave.begin(), leave.end());
    }
    std::erase_if(kept, [&removed](std::size_t k) { return removed.count(k) > 0; });
}

} // namespace

namespace {

// The numbers each system gives its satellites: GPS PRN 1..32 (IS-GPS-200,
// section 3.2.1), Galileo SVID 1..36 (OS SIS ICD, section 3.1), BeiDou PRN
// 1..63 (BDS-SIS-ICD, section 3.2), QZSS J01..J10, PRN 193..202 (IS-QZSS-PNT,
// section 3.1), NavIC 1..63 (the 6-bit PRN ID of its navigation message,
// IRNSS SIS ICD for SPS, section 6.2).
std::optional<int> highest_number(char system) {
    switch (system) {
    case 'G': return 32;
    case 'E': return 36;
    case 'C': return 63;
    case 'J': return 10;
    case 'I': return 63;
    }
    return std::nullopt;
}

std::optional<std::string> number_fault(const Ephemeris& e) {
    auto highest = highest_number(e.system);
    if (!highest || (e.prn >= 1 && e.prn <= *highest)) return std::nullopt;
    return "the PRN " + std::to_string(e.prn) + " is outside 1.." + std::to_string(*highest);
}

// An epoch an element set can date, and a reference time near it.
std::optional<std::string> epoch_fault(const Ephemeris& e) {
    double reference = orbit::reference_gps_seconds(e.broadcast);
    if (!(e.epoch_gps_seconds < first_undatable_gps_seconds && reference < first_undatable_gps_seconds))
        return std::string("its epoch lies in 2057 or later, which an element set cannot date");
    double apart = reference - e.epoch_gps_seconds;
    if (!(std::fabs(apart) <= farthest_reference_from_epoch_s))
        return text("its reference time lies %.1f h from the record's epoch (a day at most)", apart / 3600);
    return std::nullopt;
}

} // namespace

// GLONASS state vectors are held to their own bounds before this
// (navigation_checks.h); here only their epochs.
std::optional<std::string> ephemeris_value_fault(const Ephemeris& e) {
    const auto* keplerian = std::get_if<orbit::KeplerianOrbit>(&e.broadcast.orbit);
    if (!keplerian) return epoch_fault(e);
    const orbit::KeplerianOrbit& o = *keplerian;
    if (auto fault = number_fault(e)) return fault;
    if (!(o.sqrt_a_m > 0 && o.sqrt_a_m <= greatest_sqrt_a_m))
        return text("the square root of A %.12g is outside (0, %.0f]", o.sqrt_a_m, greatest_sqrt_a_m);
    if (!(o.eccentricity >= 0 && o.eccentricity < greatest_eccentricity))
        return text("the eccentricity %.12g is outside [0, %.1f)", o.eccentricity, greatest_eccentricity);
    double perigee_m = o.sqrt_a_m * o.sqrt_a_m * (1 - o.eccentricity);
    if (perigee_m <= earth_radius_m)
        return text("its perigee lies %.0f km from the Earth's centre, inside the Earth (%.0f km)", perigee_m / 1000,
                    earth_radius_m / 1000);
    if (auto fault = beyond("inclination", o.inclination_rad, pi)) return fault;
    if (auto fault = beyond("longitude of the node", o.node_at_week_start_rad, greatest_angle_rad)) return fault;
    if (auto fault = beyond("argument of perigee", o.argument_of_perigee_rad, greatest_angle_rad)) return fault;
    if (auto fault = beyond("mean anomaly", o.mean_anomaly_rad, greatest_angle_rad)) return fault;
    if (auto fault = beyond("mean motion difference", o.mean_motion_correction_rad_per_s, greatest_delta_n_rad_per_s))
        return fault;
    if (auto fault = beyond("rate of right ascension", o.node_rate_rad_per_s, greatest_node_rate_rad_per_s))
        return fault;
    if (auto fault = beyond("rate of inclination", o.inclination_rate_rad_per_s, greatest_inclination_rate_rad_per_s))
        return fault;
    const orbit::HarmonicCorrections& c = o.corrections;
    for (auto [name, value] : {std::pair{"Cuc", c.cuc_rad}, {"Cus", c.cus_rad}, {"Cic", c.cic_rad}, {"Cis", c.cis_rad}})
        if (auto fault = beyond(name, value, greatest_angle_correction_rad)) return fault;
    for (auto [name, value] : {std::pair{"Crc", c.crc_m}, {"Crs", c.crs_m}})
        if (auto fault = beyond(name, value, greatest_radius_correction_m)) return fault;
    return epoch_fault(e);
}

CheckedEphemerides check_ephemerides(const std::vector<Ephemeris>& ephemerides) {
    CheckedEphemerides result;
    std::map<std::pair<char, int>, std::vector<std::size_t>> by_satellite;
    for (std::size_t k = 0; k < ephemerides.size(); ++k) {
        const Ephemeris& e = ephemerides[k];
        if (auto fault = ephemeris_value_fault(e)) result.left_out.push_back(left_out(e, *fault, true));
        else by_satellite[{e.system, e.prn}].push_back(k);
    }
    std::vector<bool> keep(ephemerides.size(), false);
    for (auto& [satellite, indexes] : by_satellite) {
        check_agreement(ephemerides, indexes, result.left_out);
        for (std::size_t k : indexes) keep[k] = true;
    }
    for (std::size_t k = 0; k < ephemerides.size(); ++k)
        if (keep[k]) result.kept.push_back(ephemerides[k]);
    std::stable_sort(result.left_out.begin(), result.left_out.end(),
                     [](const auto& a, const auto& b) { return a.place.line < b.place.line; });
    return result;
}

} // namespace convert
