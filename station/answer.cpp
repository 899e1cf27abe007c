/*
 * Turns one parsed request and the current snapshot into an Answer without any I/O. Refusals
 * become plain-text errors. Set-file queries get Last-Modified and an ETag, and their bodies are
 * built for this call or taken from the AnswerCache. The page gets an ETag only. Status and sky
 * plot are built per call or taken from the cache and carry no validators. Every conditional check
 * goes through not_modified, which tries If-None-Match first and falls back to If-Modified-Since.
 */
#include "station/answer.h"

#include "station/answer_cache.h"
#include "station/http_date.h"
#include "station/page.h"
#include "station/set_files.h"
#include "station/sky_svg.h"
#include "station/status_json.h"

#include <cstdio>

namespace station {
namespace {

// Strips only spaces and tabs, the whitespace allowed around header list items; other characters
// such as CR are kept.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// If-None-Match: "*" or a list of entity tags, compared weakly (W/ ignored).
bool etag_listed(std::string_view list, std::string_view etag) {
    // Walks the comma-separated list one tag at a time, trimming each and dropping a "W/" prefix
    // before an exact compare that includes the quotes. For example, `W/"ab", "cd"` against `"cd"`
    // fails on `"ab"` and matches on the second item. An empty list yields one empty tag and
    // returns false.
    while (true) {
        std::size_t comma = list.find(',');
        std::string_view tag = trimmed(list.substr(0, comma));
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        if (tag == "*" || tag == etag) return true;
        if (comma == std::string_view::npos) return false;
        list.remove_prefix(comma + 1);
    }
}

// The ETag is hashed over the whole body before any 304 swap, so a 304 still carries the tag of
// the full body. Callers set last_modified_unix first, because not_modified reads it from out.
Answer with_validators(Answer out, const Conditions& conditions) {
    out.etag = etag_of(out.text());
    if (not_modified(conditions, out.etag, out.last_modified_unix)) {
        out.status = 304;
        out.body = body_of({});
    }
    return out;
}

// Only a 405 gets an Allow header, listing the two methods the server answers.
Answer refused(const Refusal& refusal) {
    Answer out;
    out.status = refusal.status;
    out.content_type = "text/plain; charset=us-ascii";
    out.body = body_of(refusal.reason + "\n");
    if (refusal.status == 405) out.allow = "GET, HEAD";
    return out;
}

} // namespace

// Wraps the text once in an immutable shared string, so cached bodies go to many answers without a
// copy.
Body body_of(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

std::string etag_of(std::string_view body) {
    // FNV-1a, 64 bits (offset basis and prime of Fowler, Noll and Vo).
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : body) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // 16 hex digits plus two quotes plus the terminating NUL need 19 bytes, so 24 always holds the
    // result.
    char text[24];
    // %016llx pads with zeros, so every ETag is 18 characters including quotes, whatever the hash.
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

bool not_modified(const Conditions& conditions, const std::string& etag,
                  std::optional<std::int64_t> last_modified_unix) {
    // A sent If-None-Match decides alone: if it lists no matching tag, If-Modified-Since is not
    // consulted.
    if (!conditions.if_none_match.empty()) return etag_listed(conditions.if_none_match, etag);
    // Without a Last-Modified for this resource, the date condition cannot hold.
    if (conditions.if_modified_since.empty() || !last_modified_unix) return false;
    auto since = read_http_date(trimmed(conditions.if_modified_since));
    // An unreadable date gives no value and so false. Equal seconds count as unmodified, because
    // Last-Modified has one-second resolution.
    return since && *last_modified_unix <= *since;
}

Answer answer(const Request& request, const Snapshot& snapshot, const Conditions& conditions,
              const AnswerContext& context) {
    // Refusals skip the validators and caching entirely.
    if (const auto* refusal = std::get_if<Refusal>(&request)) return refused(*refusal);
    Answer out;
    if (const auto* query = std::get_if<SetsQuery>(&request)) {
        // sets_changed_unix of 0 means no sets were published yet, so no Last-Modified is sent.
        if (snapshot.sets_changed_unix > 0) out.last_modified_unix = snapshot.sets_changed_unix;
        // Trackers ask again whenever they like; the validators make it cheap.
        out.cache_control = "no-cache";
        // Without a cache, the file is written and hashed for this request alone.
        if (!context.cache) {
            SetFile file = set_file(selected_sets(snapshot, *query), query->form, context.originator,
                                    snapshot.sets_changed_unix);
            out.content_type = std::move(file.content_type);
            out.body = body_of(std::move(file.body));
            return with_validators(std::move(out), conditions);
        }
        // The cached entry already holds its ETag, so a 304 check costs no hashing. On 304 the
        // body stays the empty default.
        auto kept = context.cache->set_file(snapshot, *query, context.originator);
        out.content_type = kept->content_type;
        out.etag = kept->etag;
        if (not_modified(conditions, out.etag, out.last_modified_unix)) out.status = 304;
        else out.body = kept->body;
        return out;
    }
    switch (std::get<Resource>(request)) {
    case Resource::page:
        out.content_type = "text/html; charset=utf-8";
        // The page text is copied and re-hashed on every request, so its ETag is recomputed each
        // time.
        out.body = body_of(std::string(page_html()));
        out.cache_control = "no-cache";
        return with_validators(std::move(out), conditions);
    case Resource::status:
        out.content_type = "application/json";
        // Status and sky plot change with now_unix, so they get no validators and are marked
        // no-store.
        out.body = context.cache ? context.cache->status(snapshot, context.now_unix)
                                 : body_of(status_json(snapshot, context.now_unix));
        out.cache_control = "no-store";
        return out;
    case Resource::sky_svg:
        out.content_type = "image/svg+xml";
        out.body = context.cache ? context.cache->sky_plots.plot(snapshot, context.now_unix)
                                 : body_of(sky_svg(snapshot, context.now_unix));
        out.cache_control = "no-store";
        return out;
    }
    // Reached only for a Resource value outside the three cases; it returns a 200 with an empty
    // body.
    return out;
}

} // namespace station
