#include "station/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace station {
namespace {

// One request on a fresh connection; the whole answer as received.
std::string exchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

TEST(Server, AnswersFromTheBoardsCurrentSnapshot) {
    Board board;
    ServerSettings settings;
    settings.listen = "127.0.0.1:0";
    auto started = Server::start(board, settings);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Server>>(started)) << std::get<std::string>(started);
    auto& server = std::get<std::unique_ptr<Server>>(started);
    ASSERT_GT(server->port(), 0);

    const std::string request = "GET /status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::string before = exchange(server->port(), request);
    EXPECT_EQ(before.rfind("HTTP/1.1 200", 0), 0u) << before;
    EXPECT_NE(before.find("\"generation\":0"), std::string::npos);
    auto next = std::make_shared<Snapshot>();
    next->generation = 9;
    board.publish(next);
    EXPECT_NE(exchange(server->port(), request).find("\"generation\":9"), std::string::npos);

    std::string refused = exchange(server->port(), "POST /gnss.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(refused.rfind("HTTP/1.1 405", 0), 0u) << refused;
    EXPECT_NE(refused.find("Allow: GET, HEAD\r\n"), std::string::npos) << refused;
}

TEST(Server, AnAddressInUseOrMalformedIsALine) {
    Board board;
    ServerSettings settings;
    settings.listen = "127.0.0.1:0";
    auto first = Server::start(board, settings);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Server>>(first));
    settings.listen = "127.0.0.1:" + std::to_string(std::get<std::unique_ptr<Server>>(first)->port());
    auto second = Server::start(board, settings);
    ASSERT_TRUE(std::holds_alternative<std::string>(second));
    EXPECT_EQ(std::get<std::string>(second), settings.listen + ": Address already in use");

    settings.listen = "localhost";
    auto malformed = Server::start(board, settings);
    ASSERT_TRUE(std::holds_alternative<std::string>(malformed));
    EXPECT_NE(std::get<std::string>(malformed).find("\"localhost\""), std::string::npos);
}

} // namespace
} // namespace station
