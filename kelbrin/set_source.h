// Where a satellite's set comes from when a run has more than one source for
// it: its broadcast ephemerides when they gave a set, else its almanac.
#pragma once

namespace kelbrin {

enum class SetSource { ephemeris, almanac, none };

// The ephemeris set wins when one was written; the almanac record is the
// fallback (a satellite heard only in the almanac, or whose ephemerides
// gave no set).
SetSource set_source(bool ephemeris_set_written, bool almanac_record_heard);

} // namespace kelbrin
