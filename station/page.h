// The page of /: the live sky plot and the table of satellites with their
// sets' ages, both fetched again every 30 s without a reload. One file
// with its style and script, nothing loaded from elsewhere.
#pragma once

#include <string_view>

namespace station {

std::string_view page_html();

} // namespace station
