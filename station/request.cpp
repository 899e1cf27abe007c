/*
 * Turns an HTTP method and a raw target into a Request variant. The path is percent-decoded and
 * matched against the fixed resources; /gp.php hands its query to read_query, and names like
 * /gps-ops.txt go to plain_file. Two tables tie each Group to its query name and system letter,
 * and each SetForm to its FORMAT value and file extension. Every refusal carries a status and a
 * reason, and any user text in the reason passes through shown.
 */
#include "station/request.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace station {
namespace {

// A system value of 0 marks gnss, which selects every system.
struct GroupName {
    Group group;
    std::string_view name;
    char system;
};
constexpr std::array<GroupName, 7> groups{{
    {Group::gnss, "gnss", 0},
    {Group::gps, "gps-ops", 'G'},
    {Group::glonass, "glo-ops", 'R'},
    {Group::galileo, "galileo", 'E'},
    {Group::beidou, "beidou", 'C'},
    {Group::qzss, "qzss", 'J'},
    {Group::navic, "navic", 'I'},
}};

struct FormName {
    SetForm form;
    std::string_view query;      // FORMAT=
    std::string_view extension;  // of the plain files
};
// The tle form is asked for as "tle" in a query but ends in .txt as a file.
constexpr std::array<FormName, 6> forms{{
    {SetForm::tle, "tle", "txt"},
    {SetForm::two_lines, "2le", "2le"},
    {SetForm::xml, "xml", "xml"},
    {SetForm::kvn, "kvn", "kvn"},
    {SetForm::json, "json", "json"},
    {SetForm::csv, "csv", "csv"},
}};

// Compares ASCII letters without regard to case. The unsigned char cast keeps tolower defined for
// bytes above 127.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Query values match in any case ("GPS-OPS"), but file paths must match exactly, so "/GPS-OPS.txt"
// gets a 404.
std::optional<Group> group_named(std::string_view name, bool any_case) {
    for (const GroupName& g : groups)
        if (any_case ? same_letters(name, g.name) : name == g.name) return g.group;
    return std::nullopt;
}

// Returns -1 for a character that is not a hex digit, so a caller can test both digits at once.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Shown in a reason: printable ASCII as it is, the rest as '?', cut short.
std::string shown(std::string_view text) {
    std::string out;
    // A tab or the byte 0xC3 shows as '?', and a 41-character text shows as its first 40
    // characters followed by "...".
    for (char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > 40) out += "...";
    return out;
}

Refusal bad(std::string reason) { return Refusal{400, std::move(reason)}; }

Request read_query(std::string_view query) {
    std::optional<std::string> group_text, form_text, number_text;
    // Each pass takes one "KEY=value" pair off the front. Empty pairs from "&&" or a trailing '&'
    // are skipped.
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        // A pair without '=' gets an empty value, so a bare "GROUP" is later refused as unknown
        // GROUP "".
        auto key = percent_decoded(pair.substr(0, eq), true);
        auto value = percent_decoded(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
        if (!key || !value) return bad("a '%' in the query is not followed by two hex digits");
        std::optional<std::string>* slot = same_letters(*key, "GROUP")    ? &group_text
                                           : same_letters(*key, "FORMAT") ? &form_text
                                           : same_letters(*key, "CATNR")  ? &number_text
                                                                          : nullptr;
        // Other parameters (a client's cache breaker) are passed over.
        if (!slot) continue;
        // The same key given twice in any case, as in "group=gps-ops&GROUP=gnss", is refused
        // rather than resolved to one of the values.
        if (*slot) return bad(shown(*key) + " is given twice");
        *slot = std::move(*value);
    }
    SetsQuery out;
    // Without GROUP the group stays gnss, so CATNR alone searches every system.
    if (group_text) {
        auto group = group_named(*group_text, true);
        if (!group) return bad("unknown GROUP \"" + shown(*group_text) + "\": gnss, gps-ops, glo-ops, galileo, beidou, qzss or navic");
        out.group = *group;
    } else if (!number_text) {
        return bad("GROUP or CATNR is needed");
    }
    if (form_text) {
        bool known = false;
        // The FORMAT values differ from one another, so at most one row matches.
        for (const FormName& f : forms)
            if (same_letters(*form_text, f.query)) {
                out.form = f.form;
                known = true;
            }
        if (!known) return bad("unknown FORMAT \"" + shown(*form_text) + "\": tle, 2le, xml, kvn, json or csv");
    }
    if (number_text) {
        const std::string& t = *number_text;
        long number = 0;
        auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), number);
        // At most 9 digits keeps the value under 2147483647, so it fits even a 32-bit long. A
        // sign, a '+' (which the decoder turns into a space) or an empty value fails.
        bool digits_only = !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos;
        if (!digits_only || error != std::errc{} || end != t.data() + t.size())
            return bad("CATNR \"" + shown(t) + "\" is no catalogue number");
        out.catalogue_number = number;
    }
    return out;
}

// "/gps-ops.txt": a group's sets as a file.
std::optional<SetsQuery> plain_file(std::string_view path) {
    // For "/gps-ops.txt" the dot is at 8, the name is "gps-ops" and the extension is "txt".
    std::size_t dot = path.rfind('.');
    if (path.size() < 2 || dot == std::string_view::npos) return std::nullopt;
    auto group = group_named(path.substr(1, dot - 1), false);
    if (!group) return std::nullopt;
    for (const FormName& f : forms)
        if (path.substr(dot + 1) == f.extension) return SetsQuery{*group, f.form, std::nullopt};
    return std::nullopt;
}

} // namespace

// Decoded bytes are not scanned again, so "%2541" becomes "%41", not "A". "%00" puts a NUL byte
// into the result.
std::optional<std::string> percent_decoded(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Each digit is checked against the end of the text, so a trailing "%" or "%2" fails
            // without reading past it.
            int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += (c == '+' && plus_is_space) ? ' ' : c;
        }
    }
    return out;
}

// The gnss row carries 0 itself; the 0 after the loop covers only a value with no row in the
// table.
char system_of(Group group) {
    for (const GroupName& g : groups)
        if (g.group == group) return g.system;
    return 0;
}

std::string_view group_name(Group group) {
    for (const GroupName& g : groups)
        if (g.group == group) return g.name;
    return "gnss";
}

// The method is checked first, so a POST to an unknown path gets 405 rather than 404.
Request read_request(std::string_view method, std::string_view target) {
    if (method != "GET" && method != "HEAD") return Refusal{405, "only GET and HEAD are answered"};
    std::size_t question = target.find('?');
    // The path is decoded with '+' kept as it is. The query stays raw so that read_query decodes
    // each pair on its own, and an encoded '&' (%26) in a value therefore does not split the pair.
    auto path = percent_decoded(target.substr(0, question), false);
    std::string_view query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    if (!path) return bad("a '%' in the path is not followed by two hex digits");
    if (path->empty() || path->front() != '/') return bad("the target is no path");
    // The path is compared after decoding, so "/gp%2Ephp" also reaches the query form.
    if (*path == "/gp.php") return read_query(query);
    if (*path == "/" || *path == "/index.html") return Resource::page;
    if (*path == "/status") return Resource::status;
    if (*path == "/sky.svg") return Resource::sky_svg;
    if (auto file = plain_file(*path)) return *file;
    return Refusal{404, "no such page: " + shown(*path)};
}

} // namespace station
