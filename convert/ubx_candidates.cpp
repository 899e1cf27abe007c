#include "convert/ubx_candidates.h"

#include "convert/glonass_almanac_track.h"
#include "gnss/system.h"
#include "time/time_scales.h"
#include "orbit/broadcast_ephemeris.h"
#include "rinex/glonass_checks.h"
#include "ubx/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace convert {
namespace {

// A GLONASS ephemeris holds for the half hour on either side of tb (a new
// one every half hour), as a RINEX file's GLONASS records do.
constexpr double glonass_fit_half_interval_s = 1800;

void add(rinex::NavigationFile& file, char system, int prn, std::string kind, double epoch_gps_seconds,
         orbit::BroadcastEphemeris ephemeris, std::string heard_at = "") {
    rinex::Ephemeris e;
    e.heard_at = std::move(heard_at);
    e.system = system;
    e.prn = prn;
    e.kind = std::move(kind);
    e.epoch_gps_seconds = epoch_gps_seconds;
    e.broadcast = std::move(ephemeris);
    file.ephemerides.push_back(std::move(e));
}

std::string set_aside_line(const gnss::GlonassEphemeris& g, const std::string& why) {
    char slot[8];
    std::snprintf(slot, sizeof slot, "R%02d", g.slot);
    return g.heard_at + ": GLONASS FDMA ephemeris of " + slot + " set aside: " + why;
}

} // namespace

bool collect_log(text::LineReader& log, ubx::NavigationCollector& collector) {
    ubx::FrameDecoder decoder;
    for (std::string_view bytes = log.next_raw(); !bytes.empty(); bytes = log.next_raw()) {
        decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        while (auto frame = decoder.next()) collector.take(*frame);
    }
    if (log.error_number() != 0) return false;
    decoder.finish();
    while (auto frame = decoder.next()) collector.take(*frame);
    return true;
}

std::int64_t week_not_after(std::int64_t week_10bit, std::int64_t clock_full_week) {
    return clock_full_week - ((clock_full_week - week_10bit) % 1024 + 1024) % 1024;
}

LogWeek log_week(const ubx::NavigationCollector& collector, std::optional<std::int64_t> given,
                 std::int64_t clock_full_week) {
    if (given) return {given, "the command line"};
    if (collector.full_gps_week()) return {*collector.full_gps_week(), "the receiver's navigation solution"};
    if (collector.raw_gps_week()) return {*collector.raw_gps_week(), "the receiver's raw measurements"};
    if (collector.broadcast_gps_week())
        return {week_not_after(*collector.broadcast_gps_week(), clock_full_week), "the broadcast week and the clock's era"};
    return {};
}

rinex::NavigationFile broadcast_ephemerides(const ubx::NavigationCollector& collector, int week, int gps_minus_utc) {
    rinex::NavigationFile file;
    for (const gnss::KeplerianEphemeris& e : collector.ephemerides(week)) {
        orbit::BroadcastEphemeris b = orbit::broadcast_ephemeris(e);
        // The clock epoch toc, in the week of toe.
        add(file, e.system, e.prn, gnss::system_name(e.system) + " " + e.message,
            orbit::reference_gps_seconds(b) - e.toe_s + e.toc_s, b, e.heard_at);
    }
    std::vector<double> epochs_utc;
    for (const rinex::Ephemeris& e : file.ephemerides) epochs_utc.push_back(e.epoch_gps_seconds - gps_minus_utc);
    std::vector<gnss::GlonassEphemeris> glonass;
    for (const gnss::GlonassEphemeris& g : collector.glonass_ephemerides(gps_minus_utc)) {
        auto problem = rinex::glonass_value_problem(g);
        if (problem) file.set_aside.push_back(set_aside_line(g, *problem));
        else glonass.push_back(g);
        if (!problem) epochs_utc.push_back(g.reference_gps_seconds - gps_minus_utc);
    }
    // The receiver's own time, when its navigation solution gave the week.
    std::optional<double> receiver_utc;
    if (auto now = collector.newest_gps_time(); now && now->full)
        receiver_utc = static_cast<double>(now->week) * time_scale::seconds_per_week + now->seconds_of_week - gps_minus_utc;
    rinex::FileDays days = rinex::file_days(epochs_utc, receiver_utc);
    for (const gnss::GlonassEphemeris& g : glonass) {
        if (!days.holds(g.reference_gps_seconds - gps_minus_utc))
            file.set_aside.push_back(set_aside_line(g, "its epoch lies outside the log's days"));
        else
            add(file, 'R', g.slot, "GLONASS FDMA", g.reference_gps_seconds, {g, glonass_fit_half_interval_s},
                g.heard_at);
    }
    return file;
}

rinex::NavigationFile glonass_almanac_ephemerides(const ubx::NavigationCollector& collector, int week,
                                                  int gps_minus_utc) {
    auto newest = collector.newest_gps_time();
    double to = static_cast<double>(week) * time_scale::seconds_per_week + (newest ? newest->seconds_of_week : 0);
    to = std::floor(to / 60) * 60;
    rinex::NavigationFile file;
    for (const gnss::GlonassAlmanac& a : collector.glonass_almanacs(week))
        for (const orbit::BroadcastEphemeris& b : glonass_almanac_samples(a, to - 86400, to, gps_minus_utc))
            add(file, 'R', a.slot, "GLONASS almanac", orbit::reference_gps_seconds(b), b);
    return file;
}

rinex::NavigationFile keplerian_almanac_ephemerides(const ubx::NavigationCollector& collector, int week,
                                                    const std::vector<SatelliteSet>& ephemeris_sets) {
    rinex::NavigationFile file;
    for (const gnss::KeplerianEphemeris& a : collector.almanacs(week)) {
        bool has_set = std::any_of(ephemeris_sets.begin(), ephemeris_sets.end(), [&](const SatelliteSet& s) {
            return s.system == a.system && s.prn == rinex::element_set_prn(a.system, a.prn) && s.written();
        });
        if (has_set) continue;
        orbit::BroadcastEphemeris b = orbit::broadcast_ephemeris(a);
        add(file, a.system, a.prn, gnss::system_name(a.system) + " almanac", orbit::reference_gps_seconds(b), b);
    }
    return file;
}

std::pair<int, int> gps_ephemeris_weeks(const rinex::NavigationFile& broadcast, int week) {
    int oldest = week, newest = week;
    bool any_gps = false;
    for (const rinex::Ephemeris& e : broadcast.ephemerides) {
        if (e.system != 'G') continue;
        int ephemeris_week =
            static_cast<int>(std::floor(orbit::reference_gps_seconds(e.broadcast) / time_scale::seconds_per_week));
        oldest = any_gps ? std::min(oldest, ephemeris_week) : ephemeris_week;
        newest = any_gps ? std::max(newest, ephemeris_week) : ephemeris_week;
        any_gps = true;
    }
    return {oldest, newest};
}

} // namespace convert
