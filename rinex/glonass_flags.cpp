#include "rinex/glonass_flags.h"

namespace rinex {

int glonass_status_flags(const gnss::GlonassFrameFlags& f) {
    return (f.p & 3) | (f.p1 & 3) << 2 | (f.p2 & 1) << 4 | (f.p3 & 1) << 5 | (f.p4 & 1) << 6 | (f.m & 3) << 7;
}

int glonass_health_flags(const gnss::GlonassFrameFlags& f) {
    int almanac = f.almanac_healthy ? (*f.almanac_healthy ? 1 : 0) | 2 : 0;
    return almanac | (f.ln & 1) << 2;
}

gnss::GlonassFrameFlags glonass_frame_flags(int status, double group_delay_difference_s, int accuracy_index,
                                            int health) {
    gnss::GlonassFrameFlags f;
    f.p = status & 3;
    f.p1 = status >> 2 & 3;
    f.p2 = status >> 4 & 1;
    f.p3 = status >> 5 & 1;
    f.p4 = status >> 6 & 1;
    f.m = status >> 7 & 3;
    f.ln = health >> 2 & 1;
    f.accuracy_index = accuracy_index;
    f.group_delay_difference_s = group_delay_difference_s;
    if (health & 2) f.almanac_healthy = (health & 1) != 0;
    return f;
}

} // namespace rinex
