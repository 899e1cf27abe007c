// What a request asks for, from its method and its target (the path and
// the query string as they came, still percent-encoded): the sets of a
// group or a catalogue number in one of the six forms, the page, the status,
// the sky plot; or why it is refused (status and a one-line reason). Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace station {

// The groups of the public element-set services that hold GNSS satellites;
// each but gnss is one system of PublishedSet::system.
enum class Group { gnss, gps, glonass, galileo, beidou, qzss, navic };

enum class SetForm { tle, two_lines, xml, kvn, json, csv };

struct SetsQuery {
    Group group = Group::gnss;
    SetForm form = SetForm::tle;
    std::optional<long> catalogue_number;  // CATNR: one satellite, in the group
};

enum class Resource { page, status, sky_svg };

struct Refusal {
    int status = 400;    // 400, 404 or 405
    std::string reason;  // one line, for the answer's body
};

using Request = std::variant<SetsQuery, Resource, Refusal>;

// method: "GET", "HEAD", anything else is refused; target: "/gp.php?GROUP=gnss&FORMAT=tle".
Request read_request(std::string_view method, std::string_view target);

// The system letter of a group (G R E C J I), 0 for gnss.
char system_of(Group group);

// The group's name in queries and file names ("gps-ops").
std::string_view group_name(Group group);

// "%41+b" is "A b" (a '+' is a space only in the query); nothing for a
// '%' without two hex digits after it.
std::optional<std::string> percent_decoded(std::string_view text, bool plus_is_space);

} // namespace station
