#include "convert/glonass_almanac_track.h"

#include "orbit/glonass_almanac.h"

#include <cmath>

namespace convert {

std::vector<orbit::BroadcastEphemeris> glonass_almanac_samples(const gnss::GlonassAlmanac& almanac,
                                                               double from_gps_seconds, double to_gps_seconds,
                                                               double gps_minus_utc_s) {
    std::vector<orbit::BroadcastEphemeris> samples;
    double node_utc = orbit::glonass_almanac_node_utc_seconds(almanac);
    if (!std::isfinite(node_utc)) return samples;
    for (double t = from_gps_seconds; t <= to_gps_seconds; t += glonass_almanac_sample_step_s) {
        orbit::GlonassState state = orbit::glonass_almanac_state(almanac, t - gps_minus_utc_s - node_utc);
        gnss::GlonassEphemeris e;
        e.slot = almanac.slot;
        e.frequency_channel = almanac.frequency_channel;
        e.reference_gps_seconds = t;
        e.reference_utc_seconds = t - gps_minus_utc_s;
        e.position_km = state.position_km;
        e.velocity_km_per_s = state.velocity_km_per_s;
        e.health = almanac.healthy ? 0 : 1;
        samples.push_back({e, glonass_almanac_sample_step_s / 2});
    }
    return samples;
}

} // namespace convert
