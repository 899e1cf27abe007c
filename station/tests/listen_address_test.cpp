#include "station/listen_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace station {
namespace {

TEST(ListenAddress, Ipv4AndBracketedIpv6) {
    auto v4 = std::get<ListenAddress>(read_listen_address("127.0.0.1:8473"));
    EXPECT_EQ(v4.family, AF_INET);
    const auto* in = reinterpret_cast<const sockaddr_in*>(&v4.address);
    EXPECT_EQ(ntohs(in->sin_port), 8473);
    EXPECT_EQ(ntohl(in->sin_addr.s_addr), 0x7f000001u);

    auto v6 = std::get<ListenAddress>(read_listen_address("[::1]:0"));
    EXPECT_EQ(v6.family, AF_INET6);
    EXPECT_EQ(v6.length, sizeof(sockaddr_in6));
    EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in6*>(&v6.address)->sin6_port), 0);
}

TEST(ListenAddress, MalformedTextsAreRefusedWithALine) {
    for (const char* text : {"8473", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:84x3", "localhost:8473",
                             "::1:8473", "[::1:8473", "[127.0.0.1]:8473", "1.2.3:80", ":8473", "127.0.0.1:-1"}) {
        auto read = read_listen_address(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << text;
        const std::string& why = std::get<std::string>(read);
        EXPECT_NE(why.find(text), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
}

} // namespace
} // namespace station
