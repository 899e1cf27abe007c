// The server: libmicrohttpd's own threads take the connections; each
// request's raw target (before libmicrohttpd splits it) is kept from its
// URI callback, read by read_request and answered on the current snapshot.
#include "station/server.h"

#include "station/answer.h"
#include "station/answer_cache.h"
#include "station/http_date.h"
#include "station/listen_address.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace station {
namespace {

// A request line with its headers stays within this much of a
// connection's memory; beyond it libmicrohttpd answers with an error and
// closes, so a 1 MB header costs nothing.
constexpr std::size_t connection_memory_bytes = 32 * 1024;
constexpr unsigned thread_pool_size = 2;
// How long stopping waits for answers on their way.
constexpr auto stop_wait = std::chrono::seconds(2);

class MhdServer final : public Server {
public:
    MhdServer(const Board& board, const ServerSettings& settings) : board_(board), settings_(settings) {}
    ~MhdServer() override;

    std::string start(const ListenAddress& address);
    int port() const override { return port_; }

private:
    static void release_body(void* held) { delete static_cast<Body*>(held); }
    static void* keep_target(void* self, const char* uri, MHD_Connection* connection);
    static void forget_target(void* self, MHD_Connection* connection, void** request_context,
                              MHD_RequestTerminationCode code);
    static MHD_Result on_request(void* self, MHD_Connection* connection, const char* path, const char* method,
                                 const char* version, const char* upload_data, std::size_t* upload_data_size,
                                 void** request_context);
    MHD_Result respond(MHD_Connection* connection, const char* method, const std::string& target);

    const Board& board_;
    ServerSettings settings_;
    AnswerCache cache_;
    int socket_ = -1;
    int port_ = 0;
    MHD_Daemon* daemon_ = nullptr;
};

// One request's own state, from its URI callback to its end.
struct RequestState {
    std::string target;  // as the request line has it, still percent-encoded
    bool headers_read = false;
};

void* MhdServer::keep_target(void*, const char* uri, MHD_Connection*) {
    return new RequestState{uri ? uri : "", false};
}

void MhdServer::forget_target(void*, MHD_Connection*, void** request_context, MHD_RequestTerminationCode) {
    delete static_cast<RequestState*>(*request_context);
    *request_context = nullptr;
}

MHD_Result MhdServer::on_request(void* self, MHD_Connection* connection, const char*, const char* method,
                                 const char*, const char*, std::size_t* upload_data_size, void** request_context) {
    auto* state = static_cast<RequestState*>(*request_context);
    if (!state) return MHD_NO;
    // The first call comes with the headers; an answer queued then would
    // cost the connection its keep-alive, so it waits for the next one.
    if (!state->headers_read) {
        state->headers_read = true;
        return MHD_YES;
    }
    // A body (of a method that is refused anyway) is passed over.
    if (*upload_data_size != 0) {
        *upload_data_size = 0;
        return MHD_YES;
    }
    return static_cast<MhdServer*>(self)->respond(connection, method, state->target);
}

MHD_Result MhdServer::respond(MHD_Connection* connection, const char* method, const std::string& target) {
    std::shared_ptr<const Snapshot> snapshot = board_.current();
    Conditions conditions;
    if (const char* v = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH))
        conditions.if_none_match = v;
    if (const char* v = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_MODIFIED_SINCE))
        conditions.if_modified_since = v;
    AnswerContext context{static_cast<std::int64_t>(std::time(nullptr)), settings_.originator, &cache_};
    Answer out = answer(read_request(method, target), *snapshot, conditions, context);

    // The body is sent from where it is kept, held until libmicrohttpd is done with it.
    auto* held = new Body(out.body);
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        (*held)->size(), const_cast<char*>((*held)->data()), &MhdServer::release_body, held);
    if (!response) delete held;
    if (!response) return MHD_NO;
    if (!out.content_type.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, out.content_type.c_str());
    if (!out.etag.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, out.etag.c_str());
    if (out.last_modified_unix)
        MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED, http_date(*out.last_modified_unix).c_str());
    if (!out.cache_control.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, out.cache_control.c_str());
    if (!out.allow.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, out.allow.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(out.status), response);
    MHD_destroy_response(response);
    return queued;
}

std::string MhdServer::start(const ListenAddress& address) {
    socket_ = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0) return settings_.listen + ": " + std::strerror(errno);
    int on = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        ::listen(socket_, 128) != 0)
        return settings_.listen + ": " + std::strerror(errno);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
    if (address.family == AF_INET6) flags |= MHD_USE_IPv6;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &MhdServer::on_request, this,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(socket_),
        MHD_OPTION_THREAD_POOL_SIZE, thread_pool_size,
        MHD_OPTION_CONNECTION_LIMIT, settings_.connection_limit,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, settings_.per_address_limit,
        MHD_OPTION_CONNECTION_TIMEOUT, settings_.idle_timeout_s,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connection_memory_bytes,
        MHD_OPTION_URI_LOG_CALLBACK, &MhdServer::keep_target, this,
        MHD_OPTION_NOTIFY_COMPLETED, &MhdServer::forget_target, this,
        MHD_OPTION_END);
    if (!daemon_) return settings_.listen + ": the HTTP server did not start";
    return {};
}

MhdServer::~MhdServer() {
    if (daemon_) {
        // No new connection; those open get the answers on their way.
        MHD_quiesce_daemon(daemon_);
        auto until = std::chrono::steady_clock::now() + stop_wait;
        while (std::chrono::steady_clock::now() < until) {
            const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
            if (!info || info->num_connections == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        MHD_stop_daemon(daemon_);
    }
    if (socket_ >= 0) ::close(socket_);
}

} // namespace

std::variant<std::unique_ptr<Server>, std::string> Server::start(const Board& board, const ServerSettings& settings) {
    auto address = read_listen_address(settings.listen);
    if (auto* why = std::get_if<std::string>(&address)) return *why;
    auto server = std::make_unique<MhdServer>(board, settings);
    std::string problem = server->start(std::get<ListenAddress>(address));
    if (!problem.empty()) return problem;
    return std::unique_ptr<Server>(std::move(server));
}

} // namespace station
