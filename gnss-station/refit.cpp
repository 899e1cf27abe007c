/*
 * Keeps the served sets current: receiver messages enter the CaptureStore under mutex_, and run,
 * on a thread of its own, refits from the store's log once the store changed and refit_every_s_
 * has passed, while dropped files are fitted on the caller's thread. Both paths offer sets to one
 * SetTable, and every change builds a whole new Snapshot through publish_locked, which needs
 * mutex_ held. Fitting and capture writes run with mutex_ released, and capture_mutex_ lets only
 * one write run at a time.
 */
#include "gnss-station/refit.h"

#include "gnss-station/log.h"
#include "gnss-station/state.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace gnss_station {

Refitter::Refitter(station::Board& board, FitContext context, std::string capture_path, std::string capture_source,
                   int refit_every_s)
    : board_(board), context_(std::move(context)), capture_path_(std::move(capture_path)),
      capture_source_(std::move(capture_source)), refit_every_s_(refit_every_s), started_unix_(std::time(nullptr)) {}

Refitter::~Refitter() { stop(); }

// Replaying the capture through take rebuilds the store's repeat keys and data time; a non-empty
// list counts as a change, so sets_generation_ starts at 1.
void Refitter::restore(const std::vector<station::PublishedSet>& sets, const std::string& capture) {
    std::lock_guard lock(mutex_);
    table_.offer(sets);
    store_.take_log(capture);
    publish_locked(!sets.empty());
}

// Call once: assigning over a joinable std::thread calls std::terminate.
void Refitter::start() { thread_ = std::thread([this] { run(); }); }

void Refitter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Refitter::take_message(const ubx::Frame& frame) {
    std::lock_guard lock(mutex_);
    // No notify here; run sees store_changed_ at its next 500 ms wake.
    if (store_.take(frame)) store_changed_ = true;
}

void Refitter::take_file(const std::string& path) {
    std::string name = "watch/" + std::filesystem::path(path).filename().string();
    // The fit runs before mutex_ is taken, so messages and publications are not held up by it.
    FileSets file = sets_of_file(path, name, context_, std::time(nullptr));
    if (!file.problem.empty()) {
        log_line(name + ": " + (file.form.empty() ? "" : file.form + ", ") + file.problem);
        return;
    }
    std::lock_guard lock(mutex_);
    bool any = table_.offer(file.sets);
    log_line(name + ": " + file.form + ", " + std::to_string(file.sets.size()) + " sets" +
             (any ? "" : ", none newer than those served"));
    if (any) publish_locked(true);
}

void Refitter::set_sources(std::function<std::vector<station::SourceState>()> sources) {
    std::lock_guard lock(mutex_);
    sources_ = std::move(sources);
}

void Refitter::set_site(std::optional<sky::Site> site) {
    std::lock_guard lock(mutex_);
    site_ = site;
}

void Refitter::set_refit_every(int seconds) {
    std::lock_guard lock(mutex_);
    refit_every_s_ = seconds;
}

void Refitter::republish() {
    std::lock_guard lock(mutex_);
    publish_locked(false);
}

std::vector<station::PublishedSet> Refitter::sets() const {
    std::lock_guard lock(mutex_);
    return table_.ordered();
}

std::uint64_t Refitter::sets_generation() const {
    std::lock_guard lock(mutex_);
    return sets_generation_;
}

// generation_ grows on every publication, and sets_generation_ only when sets changed. The first
// publication also stamps sets_changed_unix_. Example: restore with no sets, then republish gives
// generation 2, sets_generation 0, and the time of the first publication.
void Refitter::publish_locked(bool sets_changed) {
    auto next = std::make_shared<station::Snapshot>();
    next->generation = ++generation_;
    if (sets_changed) ++sets_generation_;
    if (sets_changed || sets_changed_unix_ == 0) sets_changed_unix_ = std::time(nullptr);
    next->sets_changed_unix = sets_changed_unix_;
    next->started_unix = started_unix_;
    next->sets = table_.ordered();
    if (sources_) next->sources = sources_();
    next->site = site_;
    board_.publish(std::move(next));
}

std::optional<std::string> Refitter::write_capture() {
    std::string log;
    {
        std::lock_guard lock(mutex_);
        log = store_.log();
    }
    return write_capture(log);
}

std::optional<std::string> Refitter::write_capture(const std::string& log) {
    if (capture_path_.empty()) return std::nullopt;
    std::lock_guard lock(capture_mutex_);
    auto failed = write_whole(capture_path_, log);
    // A failure is logged only when its reason differs from the last one; a success clears the
    // remembered reason, so the next failure is logged again.
    if (failed && capture_failure_ != *failed) log_line("cannot write " + capture_path_ + ": " + *failed);
    capture_failure_ = failed.value_or("");
    return failed;
}

void Refitter::refit_from_store() {
    std::string log;
    std::size_t messages = 0;
    {
        std::lock_guard lock(mutex_);
        // Cleared with the copy of the log, so messages taken during the fit set it again and
        // bring another refit.
        store_changed_ = false;
        log = store_.log();
        messages = store_.messages();
    }
    // The capture beside the state is the file kelbrin reads; the fit reads
    // the same bytes from memory, so that a full disk stops no refit.
    write_capture(log);
    FileSets file;
    // The fit reads the log from a memory file by its /proc/self/fd path, so the descriptor stays
    // open until sets_of_file returns.
    int memory = ::memfd_create("gnss-station-capture", MFD_CLOEXEC);
    if (memory >= 0 && ::write(memory, log.data(), log.size()) == static_cast<ssize_t>(log.size()))
        file = sets_of_file("/proc/self/fd/" + std::to_string(memory), capture_source_, context_, std::time(nullptr));
    else
        file.problem = std::string("no room in memory for the capture: ") + std::strerror(errno);
    if (memory >= 0) ::close(memory);
    std::lock_guard lock(mutex_);
    // An empty fit never counts as a change, but a snapshot is still published with a new
    // generation.
    bool any = !file.sets.empty() && table_.offer(file.sets);
    publish_locked(any);
    log_line("refitted from the capture (" + std::to_string(messages) + " messages): " +
             (file.problem.empty() ? std::to_string(file.sets.size()) + " sets" : file.problem) + ", " +
             std::to_string(table_.size()) + " served, generation " + std::to_string(generation_));
}

void Refitter::run() {
    using clock = std::chrono::steady_clock;
    // Starting a day in the past makes the first refit due as soon as the store changes.
    auto last_refit = clock::now() - std::chrono::hours(24);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto due = last_refit + std::chrono::seconds(refit_every_s_);
        // Example: with refit_every_s_ 600, a last refit at T and a message at T+10, the refit
        // runs at the first wake at or after T+600.
        if (store_changed_ && clock::now() >= due) {
            lock.unlock();
            refit_from_store();
            last_refit = clock::now();
            lock.lock();
            continue;
        }
        wake_.wait_for(lock, std::chrono::milliseconds(500));
    }
}

} // namespace gnss_station
