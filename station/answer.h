// The answer to one request on one snapshot: status, headers and body,
// worked out without any I/O so that tests and the fuzzer call it directly;
// the server only sends it.
#pragma once

#include "station/board.h"
#include "station/request.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace station {

class AnswerCache;

// A body made once and sent to many clients without a copy.
using Body = std::shared_ptr<const std::string>;
Body body_of(std::string text);

struct Answer {
    int status = 200;
    std::string content_type;
    Body body = body_of({});
    std::string etag;                              // quoted; empty for none
    std::optional<std::int64_t> last_modified_unix;
    std::string cache_control;                     // empty for none
    std::string allow;                             // for 405

    const std::string& text() const { return *body; }
};

// The request's validators, as the client sent them (empty: not sent).
struct Conditions {
    std::string if_none_match;
    std::string if_modified_since;
};

struct AnswerContext {
    std::int64_t now_unix = 0;          // /status ages and the sky plot's instant
    std::string originator = "gnss-station";
    AnswerCache* cache = nullptr;       // none: everything made for this answer alone
};

Answer answer(const Request& request, const Snapshot& snapshot, const Conditions& conditions,
              const AnswerContext& context);

// The ETag of a body: a 64-bit FNV-1a hash in hex, quoted.
std::string etag_of(std::string_view body);

// Whether the client's copy is still good: If-None-Match against the ETag
// (weak comparison, "*" too), else If-Modified-Since against Last-Modified.
bool not_modified(const Conditions& conditions, const std::string& etag,
                  std::optional<std::int64_t> last_modified_unix);

} // namespace station
