#include "kelbrin/set_source.h"

namespace kelbrin {

SetSource set_source(bool ephemeris_set_written, bool almanac_record_heard) {
    if (ephemeris_set_written) return SetSource::ephemeris;
    return almanac_record_heard ? SetSource::almanac : SetSource::none;
}

} // namespace kelbrin
