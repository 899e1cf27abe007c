// The station's HTTP server over libmicrohttpd: read-only GET and HEAD of
// the board's current snapshot (the query form of the public element-set
// services, the same sets as plain files, the page with the live sky,
// /status), with its own threads, connection limit and timeouts.
#pragma once

#include "station/board.h"

#include <memory>
#include <string>
#include <variant>

namespace station {

struct ServerSettings {
    std::string listen = "127.0.0.1:8473";  // ADDR:PORT; [v6]:PORT too; port 0 takes a free one
    unsigned connection_limit = 256;
    unsigned per_address_limit = 64;
    unsigned idle_timeout_s = 15;
    std::string originator = "gnss-station";  // the OMM headers' ORIGINATOR
};

class Server {
public:
    // Listening once it returns; the problem, worded for the log, when the
    // address cannot be bound ("127.0.0.1:8473: Address already in use").
    static std::variant<std::unique_ptr<Server>, std::string> start(const Board& board,
                                                                      const ServerSettings& settings);
    virtual ~Server() = default;  // stops: no answer is cut short
    // The port bound (the one asked, or the free one for port 0).
    virtual int port() const = 0;
};

} // namespace station
