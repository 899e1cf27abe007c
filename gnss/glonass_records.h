// What a GLONASS satellite broadcasts about orbits, as the suite's readers
// hand it on: the ephemeris (strings 1 to 4 of a frame, or a RINEX 'R'
// record), a state vector in the Earth-fixed PZ-90 frame at the time tb, and
// the almanac (strings 6 to 15), the slot's orbit in its own model (GLONASS
// ICD, edition 5.1, sections 4.4 and 4.5 and appendix A.3). Values are in SI
// units or kilometres as named, angles in radians.
#pragma once

#include "gnss/place.h"

#include <array>
#include <optional>
#include <string>

namespace gnss {

// The flags of strings 1 to 4 that a RINEX record carries beside the
// orbit (GLONASS ICD, edition 5.1, section 4.4, table 4.5): P1 the interval
// between adjacent tb, P2 tb odd or even, P3 five or four almanacs in the
// frame, P4 the ephemeris updated, P the source of the time offsets, M
// the kind of satellite (0 GLONASS, 1 GLONASS-M), ln the third string's
// health, FT the accuracy index (15 when not known).
struct GlonassFrameFlags {
    int p = 0;
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    int p4 = 0;
    int m = 0;
    int ln = 0;
    int accuracy_index = 15;
    double group_delay_difference_s = 0;  // delta tau_n, L1 to L2
    // C^A_n of the slot's almanac, when one was heard with it.
    std::optional<bool> almanac_healthy;
};

struct GlonassEphemeris {
    int slot = 0;               // orbital slot, 1..24 (RINEX numbers satellites by it)
    int frequency_channel = 0;  // carrier channel k, -7..+13
    // tb, the instant the state is given for, on the GPS scale (seconds since
    // 1980-01-06 00:00:00 GPS); broadcast in UTC(SU) = UTC + 3 h.
    double reference_gps_seconds = 0;
    // The same instant on the UTC scale, as the satellite dates it (seconds
    // since 1980-01-06 00:00:00 UTC).
    double reference_utc_seconds = 0;
    std::array<double, 3> position_km{};             // PZ-90, Earth-fixed
    std::array<double, 3> velocity_km_per_s{};       // PZ-90, Earth-fixed
    std::array<double, 3> acceleration_km_per_s2{};  // lunisolar, held constant
    int health = 0;   // 0 healthy (Bn, or the RINEX health flag)
    int age_days = 0; // En, the age of the data
    // The clock: t_GLONASS = t_satellite + tau_n - gamma_n (t - tb).
    double clock_bias_s = 0;           // tau_n
    double relative_frequency_bias = 0;  // gamma_n
    // tk, the start of the frame that carried the ephemeris, in seconds of
    // the UTC week (from Sunday 00:00 UTC).
    double message_frame_utc_week_s = 0;
    GlonassFrameFlags flags;
    // Where the source held it: its line, or its byte in a log.
    Place place;
};

struct GlonassAlmanac {
    int slot = 0;               // n^A, 1..24
    int frequency_channel = 0;  // H^A_n, -7..+13
    bool healthy = false;       // C^A_n
    // The date of the almanac: the day N^A within the four-year interval
    // (1..1461, day 1 is 1 January of the leap year), and the interval N4
    // counted from 1996 (1 for 1996..1999); 0 when not received.
    int day_in_four_years = 0;
    int four_year_interval = 0;
    double first_node_time_s = 0;       // t_lambda: the first ascending node of day N^A, s of the UTC(SU) day
    double first_node_longitude_rad = 0;  // lambda: its longitude in PZ-90
    double inclination_correction_rad = 0;  // delta i, from 63 degrees
    double draconic_period_correction_s = 0;      // delta T, from 43200 s
    double draconic_period_rate_s_per_rev = 0;    // delta T dot
    double eccentricity = 0;
    double argument_of_perigee_rad = 0;
    double clock_correction_s = 0;  // tau^A_n
};

} // namespace gnss
