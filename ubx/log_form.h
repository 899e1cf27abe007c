// Telling a u-blox log by its first bytes.
#pragma once

#include <string_view>

namespace ubx {

// True when the head holds a whole UBX message with its right checksum, or
// when its first line that is no '#' comment is an NMEA sentence ("$GPGGA,"
// and the like): a receiver's log, whatever its name.
bool looks_like_ubx_log(std::string_view head);

// True when the first lines of a file may be the opening of a u-blox log
// that looks_like_ubx_log needs more bytes of to tell: '#' comment lines as
// gpsd's logs open with, or a sync byte (a binary frame holds line feeds
// anywhere, so its "lines" say nothing).
bool may_open_ubx_log(std::string_view first_lines);

} // namespace ubx
