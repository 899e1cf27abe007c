// The station's requests: any method, target and validators are read and
// answered on a fixed snapshot. Each answer has a status the server sends
// (200, 304, 400, 404, 405); a refusal's reason is one line of printable
// ASCII (it cannot put a header into the answer); a 304 has no body; the
// sets of a query are some of the snapshot's, whole and in its order; the
// answer through the server's cache is the same as without it. The
// sky plot is left out: it is a drawing of the fixed sets at the clock's
// time, which no request byte changes, and too slow to draw 10^7 times.
#include "station/answer.h"
#include "station/answer_cache.h"
#include "tle/read.h"
#include "tle/write.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void property_failed(const std::string& what) {
    std::fprintf(stderr, "property failed: %s\n", what.c_str());
    std::abort();
}

station::Snapshot fixed_snapshot() {
    station::Snapshot s;
    s.generation = 3;
    s.sets_changed_unix = 1457568000;
    s.started_unix = 1457560000;
    s.site = sky::Site{52.0, 4.4, 10};
    const char* sets[] = {
        "GPS BIIR-2  (PRN 13)\n"
        "1 24876U 97035A   16069.88716163  .00000027  00000-0  00000+0 0  9991\n"
        "2 24876  55.6929 245.4068 0044170 114.9775 245.4595  2.00562510136515\n",
        "GPS BIIR-3  (PRN 11)\n"
        "1 25933U 99055A   16070.57910046  .00000008  00000-0  00000+0 0  9993\n"
        "2 25933  51.3309  97.9939 0159849  86.2699 338.7643  2.00564830120349\n",
    };
    for (const char* lines : sets) {
        station::PublishedSet p;
        p.set = std::get<tle::ElementSet>(tle::read_three_lines(lines));
        s.sets.push_back(p);
    }
    s.sets[1].system = 'E';
    s.sources.push_back({"u-blox /dev/ttyACM0", "connected", 1457567990, 40});
    return s;
}

// The next piece of the input up to a line feed.
std::string_view take_line(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const station::Snapshot snapshot = fixed_snapshot();
    // Each set's three lines as served, ending in CR LF.
    static const std::vector<std::string> served = [] {
        std::vector<std::string> out;
        for (const auto& p : snapshot.sets) {
            std::string lines;
            for (char c : tle::three_lines(p.set)) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
            out.push_back(lines);
        }
        return out;
    }();
    static const std::string all_sets = served[0] + served[1];

    // The input: method, target, If-None-Match, If-Modified-Since, one a line.
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view method = take_line(rest);
    std::string_view target = take_line(rest);
    station::Conditions conditions;
    conditions.if_none_match = take_line(rest);
    conditions.if_modified_since = take_line(rest);

    station::Request request = station::read_request(method, target);
    if (const auto* refusal = std::get_if<station::Refusal>(&request)) {
        for (char c : refusal->reason)
            if (c < 0x20 || c > 0x7e) property_failed("a reason holds a byte that is no printable ASCII");
    }
    if (const auto* resource = std::get_if<station::Resource>(&request); resource && *resource == station::Resource::sky_svg)
        return 0;

    station::Answer a = station::answer(request, snapshot, conditions, {1457568100, "fuzz"});
    // The answers the server gives, through the cache it keeps, are the same.
    static station::AnswerCache cache;
    station::Answer kept = station::answer(request, snapshot, conditions, {1457568100, "fuzz", &cache});
    if (kept.status != a.status || kept.text() != a.text() || kept.etag != a.etag || kept.content_type != a.content_type)
        property_failed("the cache changes the answer");
    if (a.status != 200 && a.status != 304 && a.status != 400 && a.status != 404 && a.status != 405)
        property_failed("status " + std::to_string(a.status));
    if (a.status == 304 && !a.text().empty()) property_failed("a 304 with a body");
    if (a.status == 405 && a.allow != "GET, HEAD") property_failed("a 405 without Allow");
    const auto* query = std::get_if<station::SetsQuery>(&request);
    if (query && a.status == 200) {
        if (a.etag != station::etag_of(a.text())) property_failed("the ETag is not the body's");
        if (query->form == station::SetForm::tle) {
            // Some of the snapshot's sets, whole and in order.
            std::size_t from = 0;
            for (const std::string& lines : served) {
                if (a.text().compare(from, lines.size(), lines) == 0) from += lines.size();
            }
            if (from != a.text().size()) property_failed("a TLE answer that is not the snapshot's sets");
            if (!query->catalogue_number && query->group == station::Group::gnss && a.text() != all_sets)
                property_failed("GROUP=gnss without all the sets");
        }
    }
    return 0;
}
