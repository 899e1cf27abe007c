#include "convert/ubx_candidates.h"

#include "convert/glonass_almanac_track.h"
#include "gnss/system.h"
#include "time/time_scales.h"
#include "rinex/navigation_file.h"
#include "ubx/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace convert {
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

namespace {

void add(gnss::NavigationData& data, char system, int prn, std::string kind, const gnss::BroadcastEphemeris& b) {
    gnss::Ephemeris e;
    e.system = system;
    e.prn = prn;
    e.kind = std::move(kind);
    e.epoch_gps_seconds = gnss::reference_gps_seconds(b);
    e.broadcast = b;
    data.ephemerides.push_back(std::move(e));
}

} // namespace

gnss::NavigationData glonass_almanac_ephemerides(const std::vector<gnss::GlonassAlmanac>& almanacs,
                                                 double to_gps_seconds, int gps_minus_utc) {
    gnss::NavigationData data;
    for (const gnss::GlonassAlmanac& a : almanacs)
        for (const gnss::BroadcastEphemeris& b :
             glonass_almanac_samples(a, to_gps_seconds - 86400, to_gps_seconds, gps_minus_utc))
            add(data, 'R', a.slot, "GLONASS almanac", b);
    return data;
}

gnss::NavigationData keplerian_almanac_ephemerides(const std::vector<gnss::KeplerianEphemeris>& almanacs,
                                                   const std::vector<SatelliteSet>& ephemeris_sets) {
    gnss::NavigationData data;
    for (const gnss::KeplerianEphemeris& a : almanacs) {
        bool has_set = std::any_of(ephemeris_sets.begin(), ephemeris_sets.end(), [&](const SatelliteSet& s) {
            return s.system == a.system && s.prn == rinex::element_set_prn(a.system, a.prn) && s.written();
        });
        if (has_set) continue;
        add(data, a.system, a.prn, gnss::system_name(a.system) + " almanac", gnss::broadcast_ephemeris(a));
    }
    return data;
}

std::pair<int, int> gps_ephemeris_weeks(const gnss::NavigationData& broadcast, int week) {
    int oldest = week, newest = week;
    bool any_gps = false;
    for (const gnss::Ephemeris& e : broadcast.ephemerides) {
        if (e.system != 'G') continue;
        int ephemeris_week =
            static_cast<int>(std::floor(gnss::reference_gps_seconds(e.broadcast) / time_scale::seconds_per_week));
        oldest = any_gps ? std::min(oldest, ephemeris_week) : ephemeris_week;
        newest = any_gps ? std::max(newest, ephemeris_week) : ephemeris_week;
        any_gps = true;
    }
    return {oldest, newest};
}

} // namespace convert
