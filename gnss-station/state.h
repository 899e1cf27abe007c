// The state file: the sets the station serves, so that they survive a
// restart. Text, replaced whole; a file that does not read back whole is
// damaged.
//
//   gnss-station state 1
//   set G 1733832000 0.1234 2024-12-10T12:00:00 u-blox /dev/ttyACM0
//   <the set's three lines>
//   ...
//   end
#pragma once

#include "station/board.h"

#include <optional>
#include <string>
#include <vector>

namespace gnss_station {

inline constexpr const char* state_file_name = "state.txt";
inline constexpr const char* capture_file_name = "capture.ubx";

std::string state_text(const std::vector<station::PublishedSet>& sets);
// Nothing when the text is not a whole state file.
std::optional<std::vector<station::PublishedSet>> read_state_text(const std::string& text);

// Replaces `path` whole with `content`; the reason when it could not.
std::optional<std::string> write_whole(const std::string& path, const std::string& content);
// The whole file; nothing when it cannot be read (absent too).
std::optional<std::string> read_whole(const std::string& path);

} // namespace gnss_station
