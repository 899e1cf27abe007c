#include "dostrup/ubx_run.h"

#include "console/console.h"
#include "console/hand_over.h"
#include "dostrup/fatal.h"
#include "dostrup/run.h"
#include "dostrup/serial_port.h"
#include "dostrup/tick.h"
#include "dostrup/ubx_link.h"
#include "dostrup/ubx_progress.h"
#include "dostrup/ubx_receiver.h"
#include "files/distinct_files.h"
#include "files/replace_file.h"
#include "rinex/navigation_writer.h"
#include "time/leap_seconds.h"
#include "text/dos_text.h"
#include "ubx/navigation_collector.h"
#include "yuma/almanac_record.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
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
// The progress line on a terminal is renewed this often.
constexpr std::int64_t progress_ns = 1'000'000'000;

// GPS time was 18 s ahead of UTC from 2017-01-01 (IERS Bulletin C); the
// clock's GPS week needs no more than that.
constexpr std::time_t gps_minus_utc_s = 18;
constexpr std::time_t gps_epoch_unix_s = 315'964'800;  // 1980-01-06 00:00:00 UTC

int clock_gps_week(std::time_t now) { return static_cast<int>((now + gps_minus_utc_s - gps_epoch_unix_s) / 604800); }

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
    // Puts the receiver's rate back; false when it did not acknowledge.
    bool put_receiver_back();
    // Writes the capture, the RINEX file and the YUMA file; false when one
    // could not be written.
    bool write_files();
    [[noreturn]] void fail(const std::string& message);

    const Options& options_;
    std::string device_;
    std::time_t started_ = 0;
    std::int64_t started_ns_ = 0;
    UbxLink link_;
    ubx::NavigationCollector collector_;
    HeardSatellites heard_;
    std::optional<OutputChange> change_;
    std::int64_t enabled_ns_ = 0;
    std::int64_t last_progress_ns_ = 0;
    std::string last_progress_text_;
    std::string capture_name_;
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
    ReceiverPlan plan = plan_for(version);
    if (version) {
        std::string shown = version->hardware + " " + version->software;
        for (const std::string& extension : version->extensions)
            if (extension.rfind("PROTVER", 0) == 0 || extension.rfind("MOD", 0) == 0) shown += ", " + extension;
        console::output_printf("Receiver: %s\n", shown.c_str());
    }
    std::string refused;
    for (RateMethod method : plan.methods) {
        EnableResult result = enable_subframes(link_, plan, method, device_);
        if (link_.stopped()) return;
        if (result.no_answer) fail(result.what);
        if (result.change) {
            change_ = std::move(result.change);
            enabled_ns_ = monotonic_now();
            console::output_printf("Asked for %s: %s\n", ubx::message_name(plan.subframes).c_str(), result.what.c_str());
            break;
        }
        refused += (refused.empty() ? "" : "; ") + result.what;
    }
    if (!change_) fail("the receiver refused to send " + ubx::message_name(plan.subframes) + ": " + refused);
    if (plan.poll_almanac) link_.send(ubx::poll(ubx::aid_alm));
    link_.mark();
}

void Download::show_progress(bool force) {
    std::int64_t now = monotonic_now();
    auto text = [&](long seconds) {
        return progress_text(heard_.tracked(now), collector_.complete_ephemerides(), collector_.gps_almanac_pages(),
                             ubx::NavigationCollector::gps_almanac_page_count, collector_.gps_almanac_complete(),
                             seconds);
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
        std::int64_t now = monotonic_now();
        if (!heard_.any_subframe() && now - enabled_ns_ >= no_subframe_ns) {
            console::end_progress_line();
            std::string came = link_.received_since_mark().text();
            OutputChange change = *change_;
            bool back = put_receiver_back();
            fatal_error("no " + ubx::message_name(change.subframes) + " from the receiver within " +
                        std::to_string(no_subframe_ns / 1'000'000'000) + " s after " + change.asked +
                        " (ACK-ACK); what came back: " + came + (back ? "" : "; its rate could not be put back"));
        }
        SatelliteSets complete = collector_.complete_ephemerides();
        bool done = download_complete(heard_.waited_for(complete, now), complete, options_.almanac,
                                      collector_.gps_almanac_complete());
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

bool Download::put_receiver_back() {
    link_.finishing();
    if (!change_) return true;
    bool done = put_back(link_, *change_);
    change_.reset();
    if (done) console::output_write("The receiver's output rate is back as it was.\n");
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

    int reference_week = collector_.full_gps_week().value_or(clock_gps_week(std::time(nullptr)));
    std::vector<gnss::KeplerianEphemeris> ephemerides = collector_.ephemerides(reference_week);
    // GLONASS dates its ephemerides in UTC(SU): GPS - UTC of the week.
    int gps_minus_utc = time_scale::gps_minus_utc_at(
        time_scale::load_leap_seconds(),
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
    // kelbrin's outputs may not be the receiver, nor one the other.
    files::RunFiles run_files;
    run_files.inputs.push_back({device_, "the receiver " + device_});
    for (const char* option : {"output", "omm"})
        if (auto output = line.value(option)) run_files.add_output(*output);
    if (auto clash = files::find_clash(run_files)) console::refuse_command_line("dostrup", *clash);
    set_serial_device(device_);
    serial_settings.port = 0;
    serial_settings.baud = options_.baud;
    started_ = std::time(nullptr);
    started_ns_ = monotonic_now();
    console::output_printf("Download the navigation message from the u-blox receiver on %s\n", device_.c_str());

    catch_ending_signals();
    tick_hook();
    serial_open();
    link_.on_message = [this](const ubx::Frame& frame) {
        collector_.take(frame);
        heard_.take(frame, monotonic_now());
    };

    ask_for_subframes();
    if (!link_.stopped()) wait_for_navigation_data();
    console::end_progress_line();

    int signal_number = ending_signal();
    bool back = put_receiver_back();
    bool written = write_files();
    tick_unhook();
    serial_close();
    if (signal_number != 0) {
        // Ended by a signal: what was captured is kept; the process ends as
        // the signal would have ended it.
        release_ending_signals();
        std::raise(signal_number);
        shutdown_and_exit(128 + signal_number);
    }
    release_ending_signals();
    if (!back) {
        console::failure_printf("dostrup: the receiver did not acknowledge the command that puts its output rate back\n");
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
