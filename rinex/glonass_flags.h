// The flags of a GLONASS FDMA record's last line (RINEX 3.05 and 4.00, the
// GLONASS table of their appendix), each written as one number: the status flags (bits 0-1 P,
// 2-3 P1, 4 P2, 5 P3, 6 P4, 7-8 M) and the health flags (bit 0 the
// almanac's C_n, bit 1 set when bit 0 is known, bit 2 ln).
#pragma once

#include "gnss/glonass_records.h"

namespace rinex {

int glonass_status_flags(const gnss::GlonassFrameFlags& flags);
int glonass_health_flags(const gnss::GlonassFrameFlags& flags);

// The flags back from the line's four numbers: status flags, group delay
// difference, accuracy index F_T and health flags.
gnss::GlonassFrameFlags glonass_frame_flags(int status, double group_delay_difference_s, int accuracy_index,
                                            int health);

} // namespace rinex
