// Telling a u-blox log by its first bytes.
#pragma once

#include <string_view>

namespace ubx {

// True when the head holds a whole UBX message with its right checksum, or
// when its first line that is no '#' comment is an NMEA sentence ("$GPGGA,"
// and the like): a receiver's log, whatever its name.
bool looks_like_ubx_log(std::string_view head);

} // namespace ubx
