// The check that every element set passes before it is written: SGP4/SDP4,
// as trackers run it, must accept the set's lines as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace convert {

// Whole days either side of the epoch at which the set is propagated: the
// span an almanac is used over.
inline constexpr int checked_days_around_epoch = 3;

// A set whose mean perigee lies below this many Earth radii (some 12 700 km
// above the surface; every navigation satellite's lies higher) is also
// propagated at every dense_step_minutes of that span: a low perigee can
// take the model below its limits between the whole days.
inline constexpr double low_perigee_earth_radii = 3.0;
inline constexpr int dense_step_minutes = 1;

// Why SGP4/SDP4 refuses the three lines of a satellite (name line, line 1,
// line 2, each ending in "\n") at their epoch or at a whole day of the epoch
// +-checked_days_around_epoch, in the model's words ("satellite decayed at
// epoch +1 d"); a set with a low perigee also at every minute of that span
// ("... at epoch +0.153 d"); none when it accepts them. Lines that do not read back as an element set
// are refused with the reader's reason.
std::optional<std::string> sgp4_refusal(std::string_view element_set_lines);

} // namespace convert
