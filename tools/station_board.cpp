// station_board: the station's server with the sets of one file (three-line
// sets or OMM), for tests of what clients get. It prints the port it
// listens on as its first line; SIGUSR1 reads the file again and publishes
// its sets as a new snapshot; SIGTERM or SIGINT ends it.
//
//   station_board --sets FILE --listen ADDR:PORT [--site LAT,LON,H]
//                 [--connection-limit N] [--per-address N] [--idle-timeout S]
#include "gnss-sky/input_sets.h"
#include "sky/satellite.h"
#include "sky/site_text.h"
#include "sky/utc_text.h"
#include "station/board.h"
#include "station/server.h"
#include "station/status_json.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct Options {
    std::string sets_file;
    std::optional<sky::Site> site;
    station::ServerSettings server;
};

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "station_board: %s\nusage: station_board --sets FILE --listen ADDR:PORT [--site LAT,LON,H] "
                 "[--connection-limit N] [--per-address N] [--idle-timeout S]\n", problem.c_str());
    std::exit(2);
}

unsigned count_of(const std::string& option, const char* text) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value == 0 || value > 100000) usage(option + ": not a count");
    return static_cast<unsigned>(value);
}

Options read_options(int argc, char** argv) {
    Options out;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) usage(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--sets") out.sets_file = value;
        else if (option == "--listen") out.server.listen = value;
        else if (option == "--site") {
            out.site = sky::parse_site(value);
            if (!out.site) usage(std::string("--site ") + value + ": not LAT,LON[,HEIGHT]");
        } else if (option == "--connection-limit") out.server.connection_limit = count_of(option, value);
        else if (option == "--per-address") out.server.per_address_limit = count_of(option, value);
        else if (option == "--idle-timeout") out.server.idle_timeout_s = count_of(option, value);
        else usage("unknown option " + option);
    }
    if (out.sets_file.empty()) usage("--sets is needed");
    return out;
}

// The file's sets as a snapshot, in the file's order; nothing when it
// cannot be read.
std::shared_ptr<const station::Snapshot> snapshot_of(const Options& options, std::uint64_t generation,
                                                     std::int64_t started) {
    std::int64_t now = std::time(nullptr);
    gnss_sky::InputSets input = gnss_sky::read_input_sets(options.sets_file, static_cast<double>(now));
    if (!input.error.empty()) {
        std::fprintf(stderr, "station_board: %s: %s\n", options.sets_file.c_str(), input.error.c_str());
        return nullptr;
    }
    auto snapshot = std::make_shared<station::Snapshot>();
    snapshot->generation = generation;
    snapshot->sets_changed_unix = now;
    snapshot->started_unix = started;
    snapshot->site = options.site;
    for (const tle::ElementSet& set : input.sets) {
        station::PublishedSet published;
        published.set = set;
        auto id = sky::satellite_id_of_name(set.name);
        published.system = id ? id->system : 'G';
        published.source = "file " + options.sets_file;
        published.data_time_utc = sky::utc_text(station::epoch_unix(set));
        published.fitted_unix = now;
        snapshot->sets.push_back(std::move(published));
    }
    snapshot->sources.push_back({"file " + options.sets_file, "read (" + input.form + ")", now, generation});
    return snapshot;
}

} // namespace

int main(int argc, char** argv) {
    Options options = read_options(argc, argv);
    // The signals are taken by sigwait below; the server's threads, started
    // after this, inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGUSR1, SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::int64_t started = std::time(nullptr);
    std::uint64_t generation = 1;
    auto first = snapshot_of(options, generation, started);
    if (!first) return 1;
    station::Board board;
    board.publish(first);
    auto started_server = station::Server::start(board, options.server);
    if (auto* why = std::get_if<std::string>(&started_server)) {
        std::fprintf(stderr, "station_board: %s\n", why->c_str());
        return 1;
    }
    auto& server = std::get<std::unique_ptr<station::Server>>(started_server);
    std::printf("%d\n", server->port());
    std::fflush(stdout);

    while (true) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        if (signal == SIGUSR1 || signal == SIGHUP) {
            if (auto next = snapshot_of(options, ++generation, started)) {
                board.publish(next);
                std::fprintf(stderr, "station_board: generation %llu, %zu sets\n",
                             static_cast<unsigned long long>(generation), next->sets.size());
            }
            continue;
        }
        break;
    }
    server.reset();
    return 0;
}
