// The address the server listens on, from "ADDR:PORT" as the user gives
// it: an IPv4 address ("127.0.0.1:8473", "0.0.0.0:8473") or an IPv6 one in
// brackets ("[::1]:8473"); port 0 asks for a free one. Numbers only: no
// host names to look up.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <string_view>
#include <variant>

namespace station {

struct ListenAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_INET;
};

// The address, or why the text is none ("8473: no ADDR:PORT").
std::variant<ListenAddress, std::string> read_listen_address(std::string_view text);

} // namespace station
