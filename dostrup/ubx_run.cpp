#include "dostrup/ubx_run.h"

#include "console/console.h"
#include "console/hand_over.h"
#include "dostrup/fatal.h"
#include "dostrup/run.h"
#include "receiver/serial_port.h"
#include "receiver/tick.h"
#include "receiver/ubx_link.h"
#include "dostrup/ubx_progress.h"
#include "receiver/ubx_receiver.h"
#include "files/distinct_files.h"
#include "files/replace_file.h"
#include "rinex/navigation_writer.h"
#include "time/leap_seconds.h"
#include "text/dos_text.h"
#include "ubx/navigation_collector.h"
#include "yuma/almanac_record.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace dostrup {
namespace {

// Without --minutes: the longest wait for the ephemerides, and with
// --almanac for the almanac too (a whole GPS almanac takes 12.5 minutes:
// 25 frames of 30 s; IS-GPS-200, 20.3.4.1).
constexpr double default_minutes = 3;
constexpr double almanac_minutes = 13;
// A receiver that sends no subframe within this time after taking the
// rate does not send them (GPS sends one every 6 s, Galileo a page every
// 2 s).
constexpr std::int64_t no_subframe_ns = 20'000'000'000;
// A receiver that sends nothing at all for this long during the wait has
// stopped (it sends its navigation solution every second or faster).
constexpr std::int64_t silence_ns = 20'000'000'000;
// The progress line on a terminal is renewed this often.
constexpr std::int64_t progress_ns = 1'000'000'000;

// The GPS week the clock stands in: its UTC reading moved onto the GPS
// scale by the leap seconds in force.
int clock_gps_week(const time_scale::LeapSecondTable& leap_seconds, std::time_t now) {
    time_scale::Instant utc = now;
    time_scale::Instant gps = utc + time_scale::gps_minus_utc_at_utc(leap_seconds, utc);
    return static_cast<int>((gps - time_scale::gps_epoch_instant) / time_scale::seconds_per_week);
}

std::string stamp(std::time_t started) {
    std::tm utc{};
    gmtime_r(&started, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &utc);
    return text;
}

// Writes a file whole; false with the reason on the failure channel.
bool write_whole(const std::string& name, std::string_view content) {
    files::ReplaceFile file;
    bool done = file.open(name);
    if (done) {
        file.write(content);
        done = file.commit();
    }
    if (!done)
        console::failure_printf("dostrup: could not write %s: %s\n", name.c_str(),
                                file.error_number() != 0 ? std::strerror(file.error_number()) : "write error");
    return done;
}

bool write_yuma(const std::string& name, const std::vector<yuma::AlmanacRecord>& records) {
    text::DosTextWriter file;
    bool done = file.create(name);
    if (done) {
        for (const yuma::AlmanacRecord& record : records) file.write(yuma::record_lines(record, yuma::RecordWriter::dostrup));
        done = file.close();
    }
    if (!done)
        console::failure_printf("dostrup: could not write %s: %s\n", name.c_str(),
                                file.error_number() != 0 ? std::strerror(file.error_number()) : "write error");
    return done;
}

// The download's files are made in the current folder: one that takes no
// new file is found before the receiver is touched. Empty, or the reason.
std::string folder_refusal() {
    char name[] = ".dostrup-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(name);
    return {};
}

// "YUMA69.TXT": the name of the almanac a download writes, for some week.
bool is_yuma_name(const std::string& name) {
    if (name.size() < 9 || name.size() > 12 || name.rfind("YUMA", 0) != 0 || !name.ends_with(".TXT")) return false;
    for (std::size_t i = 4; i < name.size() - 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// An output that is a file the download itself writes in the current
// folder: the capture, the RINEX file (both named by the start), or a
// YUMA almanac (named by a week not known before it comes).
std::optional<std::string> download_file_clash(const std::string& output, const std::string& when) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(output, error), error);
    std::filesystem::path here = std::filesystem::canonical(".", error);
    if (error || resolved.parent_path() != here) return std::nullopt;
    std::string name = resolved.filename().string();
    if (is_yuma_name(name)) return "the output " + output + " may be the almanac the download writes (YUMA<week>.TXT)";
    if (name == "UBX" + when + ".UBX") return "the output " + output + " is the capture the download writes";
    if (name == "NAV" + when + ".RNX") return "the output " + output + " is the RINEX file the download writes";
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string counts_by_system(const std::vector<gnss::KeplerianEphemeris>& ephemerides, std::size_t glonass) {
    std::map<char, int> counts;
    for (const auto& e : ephemerides) ++counts[e.system];
    if (glonass > 0) counts['R'] = static_cast<int>(glonass);
    std::string text;
    for (const auto& [system, count] : counts) text += (text.empty() ? "" : ", ") + std::string(1, system) + " " + std::to_string(count);
    return text;
}

class Download {
public:
    explicit Download(const Options& options) : options_(options) {}
    [[noreturn]] void run();

private:
    void ask_for_subframes();
    void wait_for_navigation_data();
    void show_progress(bool force);
    AlmanacProgress almanac_progress() const;
    // Puts the receiver's rate back: true when it took it, false when it
    // refused (ACK-NAK), nothing without an answer.
    std::optional<bool> put_receiver_back();
    // "kept UBX20200807_120003.UBX, NAV20200807_120003.RNX", or "nothing
    // came to keep".
    std::string kept() const;
    // Writes the capture, the RINEX file and the YUMA file; false when one
    // could not be written.
    bool write_files();
    [[noreturn]] void fail(const std::string& message);

    const Options& options_;
    std::string device_;
    std::time_t started_ = 0;
    std::int64_t started_ns_ = 0;
    receiver::UbxLink link_;
    ubx::NavigationCollector collector_;
    HeardSatellites heard_;
    std::optional<receiver::OutputChange> change_;
    std::int64_t enabled_ns_ = 0;
    std::int64_t last_progress_ns_ = 0;
    std::string last_progress_text_;
    std::string capture_name_;
    std::vector<std::string> written_;
    bool silent_ = false;
};

void Download::fail(const std::string& message) {
    // The farewell puts the rate back as the port closes.
    fatal_error(message);
}

void Download::ask_for_subframes() {
    link_.mark();
    auto version_frame = link_.ask(ubx::poll(ubx::mon_ver), [](const ubx::Frame& f) {
        return ubx::id_of(f) == ubx::mon_ver;
    });
    if (link_.stopped()) return;
    if (!version_frame)
        fail("no answer from the u-blox receiver on " + device_ +
             " to MON-VER (3 tries, 2 s each); what came back: " + link_.received_since_mark().text());
    auto version = ubx::read_receiver_version(*version_frame);
    receiver::ReceiverPlan plan = receiver::plan_for(version);
    if (version) {
        std::string shown = version->hardware + " " + version->software;
        for (const std::string& extension : version->extensions)
            if (extension.rfind("PROTVER", 0) == 0 || extension.rfind("MOD", 0) == 0) shown += ", " + extension;
        console::output_printf("Receiver: %s\n", shown.c_str());
    }
    std::string refused;
    for (receiver::RateMethod method : plan.methods) {
        receiver::EnableResult result = receiver::enable_subframes(link_, plan, method, device_);
        if (link_.stopped()) return;
        if (result.no_answer) fail(result.what);
        if (result.change) {
            change_ = std::move(result.change);
            enabled_ns_ = receiver::monotonic_now();
            console::output_printf("Asked for %s: %s\n", ubx::message_name(plan.subframes).c_str(), result.what.c_str());
            break;
        }
        refused += (refused.empty() ? "" : "; ") + result.what;
    }
    if (!change_) fail("the receiver refused to send " + ubx::message_name(plan.subframes) + ": " + refused);
    if (plan.poll_almanac) link_.send(ubx::poll(ubx::aid_alm));
    link_.mark();
}

AlmanacProgress Download::almanac_progress() const {
    if (almanac_system(heard_) == 'R')
        return {'R', collector_.glonass_almanac_strings(), ubx::NavigationCollector::glonass_almanac_string_count,
                collector_.glonass_almanac_complete()};
    return {'G', collector_.gps_almanac_pages(), ubx::NavigationCollector::gps_almanac_page_count,
            collector_.gps_almanac_complete()};
}

std::string Download::kept() const {
    if (written_.empty()) return capture_name_.empty() ? "nothing came to keep" : "nothing kept";
    return "kept " + joined(written_);
}

void Download::show_progress(bool force) {
    std::int64_t now = receiver::monotonic_now();
    AlmanacProgress almanac = almanac_progress();
    auto text = [&](long seconds) {
        return progress_text(heard_.tracked(now), collector_.complete_ephemerides(), almanac, seconds);
    };
    std::string counts = text(-1);
    if (!console::has_terminal() || !isatty(STDOUT_FILENO)) {
        // In a log: a line when something changed.
        if (counts == last_progress_text_ && !force) return;
    } else if (!force && now - last_progress_ns_ < progress_ns && counts == last_progress_text_) {
        return;
    }
    last_progress_text_ = counts;
    last_progress_ns_ = now;
    long seconds = static_cast<long>((now - started_ns_) / 1'000'000'000);
    console::progress_line(text(seconds));
}

void Download::wait_for_navigation_data() {
    double minutes = options_.minutes > 0 ? options_.minutes : options_.almanac ? almanac_minutes : default_minutes;
    std::int64_t deadline = started_ns_ + static_cast<std::int64_t>(minutes * 60e9);
    for (;;) {
        if (link_.stopped()) return;
        std::int64_t now = receiver::monotonic_now();
        if (!heard_.any_subframe() && now - enabled_ns_ >= no_subframe_ns) {
            console::end_progress_line();
            std::string came = link_.received_since_mark().text();
            receiver::OutputChange change = *change_;
            bool back = put_receiver_back().value_or(false);
            fatal_error("no " + ubx::message_name(change.subframes) + " from the receiver within " +
                        std::to_string(no_subframe_ns / 1'000'000'000) + " s after " + change.asked +
                        " (ACK-ACK); what came back: " + came + (back ? "" : "; its rate could not be put back"));
        }
        if (now - link_.last_byte_ns() >= silence_ns) {
            show_progress(true);
            console::end_progress_line();
            silent_ = true;
            return;
        }
        SatelliteSets complete = collector_.complete_ephemerides();
        bool done = download_complete(heard_.waited_for(complete, now), complete, options_.almanac,
                                      almanac_progress().complete);
        if (done || now >= deadline || link_.key_pressed()) {
            show_progress(true);
            console::end_progress_line();
            if (link_.key_pressed()) console::output_write("Stopped by a key, with what is complete.\n");
            else if (!done) console::output_printf("Stopped after %g minutes, with what is complete.\n", minutes);
            return;
        }
        show_progress(false);
        link_.wait_and_take();
    }
}

std::optional<bool> Download::put_receiver_back() {
    link_.finishing();
    if (!change_) return true;
    std::optional<bool> done = receiver::put_back(link_, *change_);
    change_.reset();
    if (done.value_or(false)) console::output_write("The receiver's output rate is back as it was.\n");
    return done;
}

bool Download::write_files() {
    link_.take_arrived();
    std::string when = stamp(started_);
    capture_name_ = "UBX" + when + ".UBX";
    const std::vector<std::uint8_t>& capture = link_.capture();
    if (capture.empty()) {
        console::output_write("Nothing came from the receiver: no capture.\n");
        capture_name_.clear();
        return true;
    }
    if (!write_whole(capture_name_, std::string_view(reinterpret_cast<const char*>(capture.data()), capture.size())))
        return false;
    console::output_printf("Wrote %s (%zu bytes)\n", capture_name_.c_str(), capture.size());
    written_.push_back(capture_name_);

    const time_scale::LeapSecondTable leap_seconds = time_scale::load_leap_seconds();
    int reference_week = collector_.full_gps_week().value_or(clock_gps_week(leap_seconds, std::time(nullptr)));
    std::vector<gnss::KeplerianEphemeris> ephemerides = collector_.ephemerides(reference_week);
    // GLONASS dates its ephemerides in UTC(SU): GPS - UTC of the week.
    int gps_minus_utc = time_scale::gps_minus_utc_at(
        leap_seconds,
        time_scale::gps_epoch_instant + static_cast<time_scale::Instant>(reference_week) * time_scale::seconds_per_week);
    // A download that ends as the last string 4 comes may lack string 5:
    // the ephemerides are then dated by the week.
    std::vector<gnss::GlonassEphemeris> glonass = collector_.glonass_ephemerides(gps_minus_utc, reference_week);
    if (!ephemerides.empty() || !glonass.empty()) {
        std::string name = "NAV" + when + ".RNX";
        if (!write_whole(name, rinex::navigation_text(ephemerides, glonass, gps_minus_utc, "dostrup", std::time(nullptr))))
            return false;
        console::output_printf("Wrote %s (%zu ephemerides: %s)\n", name.c_str(), ephemerides.size() + glonass.size(),
                               counts_by_system(ephemerides, glonass.size()).c_str());
        written_.push_back(name);
    } else {
        console::output_write("No complete ephemeris: no RINEX file.\n");
    }

    if (collector_.gps_almanac_complete()) {
        std::vector<yuma::AlmanacRecord> records = collector_.gps_almanac(reference_week);
        // YUMA files carry the week modulo 1024.
        int week = records.empty() ? reference_week % 1024 : records.front().week % 1024;
        for (yuma::AlmanacRecord& record : records) record.week = static_cast<std::int16_t>(record.week % 1024);
        std::string name = "YUMA" + std::to_string(week) + ".TXT";
        if (!write_yuma(name, records)) return false;
        console::output_printf("Wrote %s (%zu satellites)\n", name.c_str(), records.size());
        written_.push_back(name);
    } else if (options_.almanac && almanac_system(heard_) == 'R') {
        // The GLONASS almanac stays in the capture, which the converter reads.
        if (!collector_.glonass_almanac_complete())
            console::output_printf("The GLONASS almanac is not complete (%d of %d strings).\n",
                                   collector_.glonass_almanac_strings(),
                                   ubx::NavigationCollector::glonass_almanac_string_count);
    } else if (options_.almanac) {
        console::output_printf("The GPS almanac is not complete (%d of %d pages): no YUMA file.\n",
                               collector_.gps_almanac_pages(), ubx::NavigationCollector::gps_almanac_page_count);
    }
    return true;
}

void Download::run() {
    const console::CommandLine& line = options_.line;
    device_ = line.value("device").value_or(default_ubx_device);
    use_one_line_errors();
    started_ = std::time(nullptr);
    started_ns_ = receiver::monotonic_now();
    // kelbrin's outputs may not be the receiver, nor one the other, nor a
    // file the download writes.
    files::RunFiles run_files;
    run_files.inputs.push_back({device_, "the receiver " + device_});
    for (const char* option : {"output", "omm"})
        if (auto output = line.value(option)) run_files.add_output(*output);
    if (auto clash = files::find_clash(run_files)) console::refuse_command_line("dostrup", *clash);
    for (const char* option : {"output", "omm"})
        if (auto output = line.value(option))
            if (auto clash = download_file_clash(*output, stamp(started_)))
                console::refuse_command_line("dostrup", *clash);
    if (std::string refusal = folder_refusal(); !refusal.empty()) {
        std::error_code error;
        fail("cannot make files in the current folder " + std::filesystem::current_path(error).string() + ": " +
             refusal);
    }
    receiver::set_serial_device(device_);
    receiver::serial_settings.port = 0;
    receiver::serial_settings.baud = options_.baud;
    console::output_printf("Download the navigation message from the u-blox receiver on %s\n", device_.c_str());

    receiver::catch_ending_signals();
    receiver::tick_hook();
    receiver::serial_open();
    // A receiver unplugged ends the download, not the run: what came is kept.
    receiver::keep_running_on_device_failure();
    link_.on_message = [this](const ubx::Frame& frame) {
        collector_.take(frame);
        heard_.take(frame, receiver::monotonic_now());
    };

    ask_for_subframes();
    if (!link_.stopped()) wait_for_navigation_data();
    console::end_progress_line();

    int signal_number = receiver::ending_signal();
    std::string device_failed = receiver::device_failure();
    // A device that is gone takes no command; its farewell was tried as it
    // was closed.
    std::optional<bool> back = device_failed.empty() ? put_receiver_back() : std::optional<bool>(true);
    bool written = write_files();
    receiver::tick_unhook();
    receiver::serial_close();
    if (signal_number != 0) {
        // Ended by a signal: what was captured is kept; the process ends as
        // the signal would have ended it, with the line that says so.
        console::set_signal_note(kept());
        receiver::release_ending_signals();
        std::raise(signal_number);
        shutdown_and_exit(128 + signal_number);
    }
    receiver::release_ending_signals();
    std::string not_back = !back                ? "; the receiver did not acknowledge the command that puts its "
                                                  "output rate back"
                           : !*back             ? "; the receiver refused (ACK-NAK) the command that puts its "
                                                  "output rate back"
                                                : "";
    if (!device_failed.empty()) {
        console::failure_printf("dostrup: %s; %s\n", device_failed.c_str(), kept().c_str());
        shutdown_and_exit(1);
    }
    if (silent_) {
        console::failure_printf("dostrup: nothing came from the receiver on %s for %d s; %s%s\n", device_.c_str(),
                                static_cast<int>(silence_ns / 1'000'000'000), kept().c_str(), not_back.c_str());
        shutdown_and_exit(1);
    }
    if (!not_back.empty()) {
        console::failure_printf("dostrup: %s\n", not_back.substr(2).c_str());
        shutdown_and_exit(1);
    }
    if (!written || capture_name_.empty()) shutdown_and_exit(1);
    console::hand_over_file_to_converter(capture_name_, console::converter_options(line));
}

} // namespace

int run_ubx(const Options& options) {
    Download download(options);
    download.run();
}

} // namespace dostrup
