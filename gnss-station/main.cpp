// gnss-station: start-up, the sources, the server, and the signals: SIGHUP
// reads the configuration again, SIGTERM and SIGINT end the run with the
// receiver's rate put back and the state written.
#include "files/standard_descriptors.h"
#include "gnss-station/log.h"
#include "gnss-station/options.h"
#include "gnss-station/refit.h"
#include "gnss-station/state.h"
#include "gnss-station/ubx_source.h"
#include "gnss-station/watch.h"
#include "station/server.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace gnss_station {
namespace {

// The state file is written after a publication at most this often.
constexpr std::int64_t state_write_every_s = 60;

// --config wins; otherwise the default path is used only when it exists, so without it there is no
// configuration and no error.
std::optional<std::string> config_path(const CommandLine& line) {
    if (line.config) return line.config;
    std::error_code error;
    if (std::filesystem::exists(default_config_path, error)) return std::string(default_config_path);
    return std::nullopt;
}

// The settings of the command line and the configuration file; the problem
// when they are not.
Resolved read_settings(const CommandLine& line) {
    // Without a configuration file this stays empty and only the command line's options count.
    std::map<std::string, std::string> config;
    if (auto path = config_path(line)) {
        auto text = read_whole(*path);
        // A configuration that was named, or found at the default path, but cannot be read refuses
        // all the settings.
        if (!text) return {{}, "cannot read the configuration " + *path};
        ConfigFile file = read_config_text(*text);
        if (!file.problem.empty()) return {{}, *path + ": " + file.problem};
        config = std::move(file.values);
    }
    return resolve(config, line.given);
}

// Owns the board, refitter and sources for one run. sources_mutex_ guards receiver_ and watch_,
// which the main loop, reload and the refitter's sources callback all reach.
class Station {
public:
    Station(const CommandLine& line, Settings settings) : line_(line), settings_(std::move(settings)) {}
    int run();

private:
    // Only called when settings_.state is set: it dereferences the optional.
    std::string state_path(const char* name) const { return (std::filesystem::path(*settings_.state) / name).string(); }
    std::vector<station::PublishedSet> read_state();
    void write_state();
    void start_watch();
    void reload();

    const CommandLine& line_;
    Settings settings_;
    station::Board board_;
    std::unique_ptr<Refitter> refitter_;
    std::unique_ptr<UbxSource> receiver_;
    std::unique_ptr<WatchedFolder> watch_;
    std::mutex sources_mutex_;
    // The refitter's sets generation at the last successful write; when it differs, the state file
    // is behind the sets.
    std::uint64_t state_generation_ = 0;
    // The time of the last write, successful or not, which keeps writes state_write_every_s
    // seconds apart.
    std::int64_t state_written_unix_ = 0;
    std::string state_failure_;  // said once until a write succeeds
};

// No state directory or no readable file means starting without sets. A file that does not parse
// is renamed with ".damaged-" and the Unix time appended, so the next start does not meet it
// again.
std::vector<station::PublishedSet> Station::read_state() {
    if (!settings_.state) return {};
    std::string path = state_path(state_file_name);
    auto text = read_whole(path);
    if (!text) return {};
    if (auto sets = read_state_text(*text)) {
        log_line("state " + path + ": " + std::to_string(sets->size()) + " sets");
        return *sets;
    }
    std::string aside = path + ".damaged-" + std::to_string(std::time(nullptr));
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    log_line("state " + path + " is damaged: set aside as " + aside + (error ? " (failed: " + error.message() + ")" : "") +
             "; starting clean");
    return {};
}

void Station::write_state() {
    if (!settings_.state) return;
    // Read before the sets are taken, so sets that change during the write leave the generation
    // behind and a later pass writes again.
    std::uint64_t generation = refitter_->sets_generation();
    std::string path = state_path(state_file_name);
    auto failed = write_whole(path, state_text(refitter_->sets()));
    if (failed) {
        // Logged only when the failure's text differs from the last one, so a lasting failure is
        // logged once.
        if (state_failure_ != *failed) log_line("cannot write the state " + path + ": " + *failed + "; serving goes on");
        state_failure_ = *failed;
    } else {
        if (!state_failure_.empty()) log_line("state " + path + " written again");
        state_failure_.clear();
        state_generation_ = generation;
    }
    // Set after a failure too, so a failing write is tried again only after another interval.
    state_written_unix_ = std::time(nullptr);
}

void Station::start_watch() {
    if (!settings_.watch) return;
    // The watcher calls back with each file's path, and each path goes to the refitter.
    watch_ = std::make_unique<WatchedFolder>(*settings_.watch, [this](const std::string& path) {
        refitter_->take_file(path);
    });
    watch_->start();
    log_line("watching " + *settings_.watch);
}

// A refused configuration leaves everything as it was. Only watch, site and the refit interval are
// taken again; ubx, device, baud, listen and state keep their start-up values.
void Station::reload() {
    Resolved again = read_settings(line_);
    if (!again.problem.empty()) {
        log_line("SIGHUP: the configuration is refused, nothing changed: " + again.problem);
        return;
    }
    if (again.settings.watch != settings_.watch) {
        {
            // The old watcher is stopped and dropped under the lock, and the new one is started
            // under it again, so no reader sees the watcher half changed.
            std::lock_guard lock(sources_mutex_);
            if (watch_) watch_->stop();
            watch_.reset();
        }
        settings_.watch = again.settings.watch;
        std::lock_guard lock(sources_mutex_);
        start_watch();
    }
    settings_.site = again.settings.site;
    refitter_->set_site(settings_.site);
    refitter_->set_refit_every(again.settings.refit_every_s);
    log_line("SIGHUP: configuration read again");
    refitter_->republish();
}

int Station::run() {
    // The order is context, refitter, restore, server, then the sources; a server that cannot
    // listen ends the run with status 1 before any source starts.
    FitContext context = load_fit_context();
    for (const std::string& note : context.notes) log_line(note);
    std::string capture_path = settings_.state ? state_path(capture_file_name) : "";
    refitter_ = std::make_unique<Refitter>(board_, std::move(context), capture_path, "u-blox " + settings_.device,
                                           settings_.refit_every_s);
    refitter_->set_site(settings_.site);
    // try_to_lock: while the lock is held, during a reload for instance, the callback gives no
    // source states instead of waiting.
    refitter_->set_sources([this] {
        std::vector<station::SourceState> states;
        std::unique_lock lock(sources_mutex_, std::try_to_lock);
        if (!lock) return states;
        if (receiver_) states.push_back(receiver_->state());
        if (watch_) states.push_back(watch_->state());
        return states;
    });
    // A missing capture file reads as empty.
    std::string capture = settings_.state ? read_whole(capture_path).value_or("") : "";
    refitter_->restore(read_state(), capture);
    // The restored generation counts as written, so a restore alone causes no state write.
    state_generation_ = refitter_->sets_generation();

    station::ServerSettings server_settings;
    server_settings.listen = settings_.listen;
    auto started = station::Server::start(board_, server_settings);
    if (auto* problem = std::get_if<std::string>(&started)) {
        log_line("cannot listen on " + settings_.listen + ": " + *problem);
        return 1;
    }
    auto server = std::move(std::get<std::unique_ptr<station::Server>>(started));
    log_line("serving on " + settings_.listen + " (port " + std::to_string(server->port()) + ")");

    // The refitter starts before any source that feeds it.
    refitter_->start();
    if (settings_.ubx) {
        std::lock_guard lock(sources_mutex_);
        receiver_ = std::make_unique<UbxSource>(settings_.device, settings_.baud,
                                                [this](const ubx::Frame& frame) { refitter_->take_message(frame); });
        receiver_->start();
        log_line("reading the u-blox receiver on " + settings_.device);
    }
    {
        std::lock_guard lock(sources_mutex_);
        start_watch();
    }

    // The signals blocked in main are taken here. sigtimedwait returns after at most a second, so
    // the loop also checks the sources and the state every second.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
    std::string last_sources;
    int ending = 0;
    while (ending == 0) {
        timespec second{1, 0};
        int signal_number = sigtimedwait(&signals, nullptr, &second);
        if (signal_number == SIGHUP) reload();
        else if (signal_number == SIGTERM || signal_number == SIGINT) ending = signal_number;
        // A source's state changed: the page and /status show it.
        std::string sources;
        {
            std::lock_guard lock(sources_mutex_);
            // The receiver's and the watcher's state texts are joined with '|'; any change from
            // the last pass republishes.
            if (receiver_) sources += receiver_->state().state;
            if (watch_) sources += "|" + watch_->state().state;
        }
        if (sources != last_sources) refitter_->republish();
        last_sources = sources;
        // The state is written only when the sets changed and at least state_write_every_s seconds
        // have passed since the last write.
        if (refitter_->sets_generation() != state_generation_ &&
            std::time(nullptr) - state_written_unix_ >= state_write_every_s)
            write_state();
    }
    log_line(std::string("ending on ") + (ending == SIGTERM ? "SIGTERM" : "SIGINT"));
    {
        std::lock_guard lock(sources_mutex_);
        // The sources stop first so nothing feeds the refitter, then the refitter stops, then the
        // capture and the state are written whatever the generation, and the server goes last.
        if (receiver_) receiver_->stop();
        if (watch_) watch_->stop();
    }
    refitter_->stop();
    if (settings_.state) refitter_->write_capture();
    write_state();
    server.reset();
    log_line("ended");
    return 0;
}

} // namespace
} // namespace gnss_station

int main(int argc, char** argv) {
    using namespace gnss_station;
    files::open_closed_standard_descriptors();
    CommandLine line = read_command_line(argc, argv);
    Resolved resolved = read_settings(line);
    if (!resolved.problem.empty()) {
        std::fprintf(stderr, "gnss-station: %s\n", resolved.problem.c_str());
        // Settings that are refused end with status 2, before any signal is blocked; a wrong
        // command line has already ended inside read_command_line.
        return 2;
    }
    // The signals are taken by the main loop alone, never by a thread's
    // wait; a client gone does not end the process.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
    // Blocked before Station starts any thread, so each thread inherits the mask and only
    // sigtimedwait in the main loop receives these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    Station station(line, resolved.settings);
    return station.run();
}
