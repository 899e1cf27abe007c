// The sets of a query as a file of its form: three-line or two-line sets
// (lines ending in CR LF, as in GPS.TLE), or OMM (XML, KVN, JSON, CSV), with
// its Content-Type.
#pragma once

#include "station/board.h"
#include "station/request.h"

#include <string>
#include <vector>

namespace station {

// The sets the query selects, in the snapshot's order: the group's system
// (all for gnss), and the one catalogue number when CATNR is given.
std::vector<tle::ElementSet> selected_sets(const Snapshot& snapshot, const SetsQuery& query);

struct SetFile {
    std::string content_type;
    std::string body;
};

// The OMM headers carry the originator and, as their creation date, the
// time the sets last changed, so the same sets give the same bytes.
SetFile set_file(const std::vector<tle::ElementSet>& sets, SetForm form, const std::string& originator,
                 std::int64_t sets_changed_unix);

} // namespace station
