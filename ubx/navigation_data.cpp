#include "ubx/navigation_data.h"

#include "gnss/broadcast_orbit.h"
#include "gnss/system.h"
#include "time/time_scales.h"

namespace ubx {
namespace {

// A GLONASS ephemeris holds for the half hour on either side of tb (a new
// one every half hour), as a RINEX file's GLONASS records do.
constexpr double glonass_fit_half_interval_s = 1800;

} // namespace

std::vector<time_scale::Ut1Record> glonass_ut1_records(const NavigationCollector& collector, int gps_minus_utc_s) {
    std::vector<time_scale::Ut1Record> records;
    for (const auto& [date, rotation] : collector.glonass_earth_rotations()) {
        double day_start_gps = glonass_gps_seconds(date.four_year_interval, date.almanac_day, 0, gps_minus_utc_s);
        records.push_back({time_scale::mjd_of_utc_seconds(day_start_gps - gps_minus_utc_s), rotation.b1_s,
                           rotation.b2_s_per_day, "the GLONASS-M almanac's B1 and B2"});
    }
    return records;
}

gnss::NavigationData navigation_data(const NavigationCollector& collector, int week, int gps_minus_utc_s) {
    gnss::NavigationData data;
    for (const gnss::KeplerianEphemeris& k : collector.ephemerides(week)) {
        gnss::Ephemeris e;
        e.system = k.system;
        e.prn = k.prn;
        e.kind = gnss::system_name(k.system) + " " + k.message;
        e.place = k.place;
        e.broadcast = gnss::broadcast_ephemeris(k);
        // The clock epoch toc, in the week of toe.
        e.epoch_gps_seconds = gnss::reference_gps_seconds(e.broadcast) - k.toe_s + k.toc_s;
        data.record_epochs_s.push_back(e.epoch_gps_seconds - gps_minus_utc_s);
        data.ephemerides.push_back(std::move(e));
    }
    for (const gnss::GlonassEphemeris& g : collector.glonass_ephemerides(gps_minus_utc_s)) {
        gnss::Ephemeris e;
        e.system = 'R';
        e.prn = g.slot;
        e.kind = "GLONASS FDMA";
        e.place = g.place;
        e.epoch_gps_seconds = g.reference_gps_seconds;
        e.broadcast = {g, glonass_fit_half_interval_s};
        data.record_epochs_s.push_back(g.reference_utc_seconds);
        data.ephemerides.push_back(std::move(e));
    }
    // The receiver's own time, when its navigation solution gave the week.
    if (auto now = collector.newest_gps_time(); now && now->full)
        data.receiver_utc_seconds =
            static_cast<double>(now->week) * time_scale::seconds_per_week + now->seconds_of_week - gps_minus_utc_s;
    data.gps_almanacs = collector.gps_almanac(week);
    data.keplerian_almanacs = collector.almanacs(week);
    data.glonass_almanacs = collector.glonass_almanacs(week);
    data.ut1_records = glonass_ut1_records(collector, gps_minus_utc_s);
    return data;
}

} // namespace ubx
