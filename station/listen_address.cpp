/*
 * Reads "ADDR:PORT" into a sockaddr that bind can take directly. The last colon splits off the
 * port. A host in brackets is read as IPv6 and any other host as numeric IPv4, both through
 * inet_pton. Each failure comes back as a one-line reason that quotes the input.
 */
#include "station/listen_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace station {

std::variant<ListenAddress, std::string> read_listen_address(std::string_view text) {
    // The quote holds at most 60 characters of the input, so a long input still gives a short
    // reason.
    std::string quoted = "\"" + std::string(text.substr(0, 60)) + "\"";
    // rfind splits "[::1]:8473" at the colon before the port, not at one inside the address.
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return quoted + ": no ADDR:PORT (127.0.0.1:8473, [::1]:8473)";
    std::string_view host = text.substr(0, colon), port_text = text.substr(colon + 1);
    unsigned port = 0;
    auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // The whole port text must be digits: "" fails, "84x" stops early, and 70000 is over the
    // limit.
    if (port_text.empty() || error != std::errc{} || end != port_text.data() + port_text.size() || port > 65535)
        return quoted + ": the port is no number from 0 to 65535";

    ListenAddress out;
    bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (bracketed) {
        std::string inner(host.substr(1, host.size() - 2));
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(port));
        if (inet_pton(AF_INET6, inner.c_str(), &v6.sin6_addr) != 1)
            return quoted + ": \"" + inner + "\" is no IPv6 address";
        // sockaddr_storage holds either family; length tells bind how many of its bytes count.
        std::memcpy(&out.address, &v6, sizeof v6);
        out.length = sizeof v6;
        out.family = AF_INET6;
        return out;
    }
    std::string plain(host);
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(port));
    // Unbracketed "::1:8473" splits into host "::1" and port 8473, so it is caught here with a
    // hint.
    if (plain.find(':') != std::string::npos) return quoted + ": an IPv6 address goes in brackets, [::1]:8473";
    if (inet_pton(AF_INET, plain.c_str(), &v4.sin_addr) != 1)
        return quoted + ": \"" + plain + "\" is no IPv4 address (numbers only, 127.0.0.1)";
    // family keeps its default of AF_INET.
    std::memcpy(&out.address, &v4, sizeof v4);
    out.length = sizeof v4;
    return out;
}

} // namespace station
