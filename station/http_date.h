// The dates of HTTP headers (Last-Modified, If-Modified-Since) in the one
// form a server sends, IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace station {

std::string http_date(std::int64_t unix_seconds);

// Nothing for any other form (a client that sends one gets the whole answer).
std::optional<std::int64_t> read_http_date(std::string_view text);

} // namespace station
