/*
 * Builds the bytes of a set file. selected_sets filters the snapshot's sets by the group's system
 * letter and an optional catalogue number. set_file renders those sets with the TLE writer or one
 * of the OMM writers and picks the Content-Type. The two TLE forms get CR LF line ends here, while
 * the OMM forms come straight from their writers.
 */
#include "station/set_files.h"

#include "omm/writers.h"
#include "tle/write.h"

#include <ctime>
#include <string_view>

namespace station {
namespace {

// "2026-12-13T04:30:00"
std::string omm_date(std::int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm utc{};
    char text[32] = "";
    // A time that gmtime_r cannot break into fields gives an empty date.
    if (gmtime_r(&t, &utc)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

// Element lines go out as GPS.TLE holds them and as the public services
// send them: each line ends in CR LF.
void append_with_crlf(std::string& out, std::string_view lines) {
    // "a\nb\n" becomes "a\r\nb\r\n".
    for (char c : lines) {
        if (c == '\n') out += '\r';
        out += c;
    }
}

} // namespace

std::vector<tle::ElementSet> selected_sets(const Snapshot& snapshot, const SetsQuery& query) {
    char system = system_of(query.group);
    std::vector<tle::ElementSet> out;
    for (const PublishedSet& published : snapshot.sets) {
        // The gnss group has system 0 and keeps the sets of every system.
        if (system != 0 && published.system != system) continue;
        if (query.catalogue_number && published.set.catalogue_number != *query.catalogue_number) continue;
        out.push_back(published.set);
    }
    return out;
}

SetFile set_file(const std::vector<tle::ElementSet>& sets, SetForm form, const std::string& originator,
                 std::int64_t sets_changed_unix) {
    const std::string plain = "text/plain; charset=us-ascii";
    omm::Origin origin{originator, omm_date(sets_changed_unix), ""};
    SetFile out;
    switch (form) {
    case SetForm::tle:
        out.content_type = plain;
        for (const auto& set : sets) append_with_crlf(out.body, tle::three_lines(set));
        break;
    case SetForm::two_lines:
        out.content_type = plain;
        for (const auto& set : sets) {
            std::string lines = tle::three_lines(set);
            // Everything up to and including the first LF is dropped. If there were no LF, npos+1
            // would wrap to 0 and the whole text would be kept.
            append_with_crlf(out.body, std::string_view(lines).substr(lines.find('\n') + 1));  // no name line
        }
        break;
    case SetForm::xml:
        out.content_type = "application/xml";
        out.body = omm::xml_text(sets, origin);
        break;
    case SetForm::kvn:
        out.content_type = plain;
        out.body = omm::kvn_text(sets, origin);
        break;
    case SetForm::json:
        out.content_type = "application/json";
        // Only the XML and KVN forms carry the origin; JSON and CSV are written from the sets
        // alone.
        out.body = omm::json_text(sets);
        break;
    case SetForm::csv:
        out.content_type = "text/csv; charset=us-ascii";
        out.body = omm::csv_text(sets);
        break;
    }
    return out;
}

} // namespace station
