#include "dostrup/run.h"

#include "console/console.h"
#include "console/environment.h"
#include "console/hand_over.h"
#include "dostrup/fatal.h"
#include "dostrup/options.h"
#include "dostrup/pages.h"
#include "dostrup/protocol.h"
#include "receiver/failure.h"
#include "receiver/serial_port.h"
#include "receiver/tick.h"
#include "dostrup/ubx_run.h"
#include "files/distinct_files.h"
#include "text/number_text.h"

#include <cstdlib>
#include <cstring>

namespace dostrup {

namespace {

constexpr std::uint16_t data_wait_ticks = 36;

// Waits up to 36 ticks for the first byte from the receiver; a key press
// meanwhile ends the run.
void wait_for_data() {
    receiver::set_tick_countdown(data_wait_ticks);
    for (;;) {
        if (receiver::tick_countdown() == 0) fatal_error("NO Data detected on COMPORT, GPS Connected ???");
        if (console::key_waiting()) fatal_error("Operator pressed the KEYBOARD, now quitting");
        if (receiver::serial_available()) return;  // the byte stays for the header search
        receiver::wait_for_event();
    }
}

bool one_line_errors = false;

} // namespace

void use_one_line_errors() { one_line_errors = true; }

void shutdown_and_exit(int status) {
    receiver::tick_unhook();
    receiver::serial_close();
    output_file.discard();  // a file cut short never replaces the old one
    if (!one_line_errors) console::move_cursor(1, 14);
    std::exit(status);
}

void fatal_error(const std::string& message) {
    if (one_line_errors) {
        console::end_progress_line();
        console::failure_printf("dostrup: %s\n", message.c_str());
        shutdown_and_exit(1);
    }
    console::move_cursor(1, 6);
    console::clear_to_end_of_line();
    console::bell();
    console::drain_keys();
    console::move_cursor(1, 12);
    console::failure_printf("Fatal Error ---> %s\n\nPress any key to quit", message.c_str());
    console::read_key();
    shutdown_and_exit(1);
}

int run(int argc, char** argv) {
    receiver::set_failure_handler(fatal_error);
    Options options = read_options(argc, argv);
    if (options.ubx) return run_ubx(options);
    const console::CommandLine& line = options.line;
    std::optional<std::string> device = line.value("device");
    if (device) receiver::set_serial_device(*device);
    console::clear_screen();
    if (!console::set_time_zone()) {
        console::failure_write("Error in defining TZ !!!");
        return 1;
    }
    int clock_year = console::read_clock_year();
    if (!console::clock_year_accepted(clock_year)) {
        console::report_clock_year_refused();
        return 1;
    }
    console::drain_keys();

    int port = options.port;

    // kelbrin's outputs may not be the receiver's port, nor one the other.
    files::RunFiles run_files;
    run_files.inputs.push_back({receiver::serial_device_path(port), "the port " + receiver::serial_device_path(port)});
    for (const char* option : {"output", "omm"})
        if (auto output = line.value(option)) run_files.add_output(*output);
    if (auto clash = files::find_clash(run_files)) console::refuse_command_line("dostrup", *clash);

    // SIGINT, SIGTERM or SIGHUP end the run with one line saying what is left.
    console::set_signal_note("no almanac written");
    console::output_write("\n\n\nChanging GPS Unit to Binary Mode....  ");
    receiver::serial_settings.port = static_cast<std::int16_t>(port);
    receiver::serial_settings.parity = 0;
    receiver::serial_settings.data_bits = 8;
    receiver::serial_settings.baud = 4800;
    receiver::tick_hook();
    receiver::serial_open();
    switch_to_binary();

    console::clear_screen();
    console::drain_keys();
    console::output_write("\n\tDownload MOTOROLA Almanac and convert to a YUMA File");
    // A device named on the command line is shown by its path, a port by
    // its number.
    if (device) console::output_printf(" - %s\n\n", device->c_str());
    else console::output_printf(" - Com # %d\n\n", port);

    wait_for_data();
    download_almanac();

    YumaFileResult yuma_file = write_yuma_file(clock_year);
    if (!yuma_file.written) {
        console::failure_printf("\nCould not write %s: %s\n", yuma_file.file_name.c_str(),
                               yuma_file.error_number != 0 ? std::strerror(yuma_file.error_number)
                                                           : "write error");
        shutdown_and_exit(1);
    }
    console::set_signal_note(yuma_file.file_name + " written");

    if (options.quit_mode == 1) return_to_nmea();
    receiver::tick_unhook();
    receiver::serial_close();
    console::hand_over_to_converter(yuma_file.almanac_week, console::converter_options(line));
}

} // namespace dostrup
